/*
 * Places controls and loads button surfaces according to the skin's layout file. A section and key
 * name a rectangle, which sets a control's geometry and, for image buttons, also the spot on the
 * surface where the face is copied from. Surfaces are laid out like the window, so one rectangle
 * can serve both purposes. Load the surfaces before placing the buttons, because placing repaints
 * them at once.
 */
#include "ui/framework/skin_placement.h"

#include <QPainter>
#include <QWidget>
#include <filesystem>

#include "base/cini_file.h"
#include "ui/framework/picture_file.h"
#include "ui/framework/png_button.h"

namespace tessel {

namespace {
// Surfaces are larger than the client area by this much in each direction.
constexpr int kSurfaceMargin = 100;
}  // namespace

SkinRect ReadSkinRect(const std::string& layoutFile, std::string_view section, std::string_view key) {
    const CIniFile reader(layoutFile);
    const std::optional<std::string> value = reader.GetString(section, key, kSkinRectDefault);
    // The default stands in here too, so the parser gets usable text even when the reader returns
    // nothing.
    return ParseSkinRect(value.value_or(kSkinRectDefault));
}

bool LoadStateSurface(StateSurface& surface, const std::string& programDir, const std::string& picture,
                      QSize clientSize, std::string* error) {
    const int side = clientSize.width() + kSurfaceMargin;
    // Assigned in place, so buttons that hold a pointer to this surface stay valid after a reload.
    // An 800x600 client gives 900x700.
    surface = QImage(side, clientSize.height() + kSurfaceMargin, QImage::Format_RGB32);
    // Areas the picture does not cover stay black, and after a failed load the whole surface does.
    surface.fill(Qt::black);
    const PictureResult loaded = LoadPictureFile((std::filesystem::path(programDir) / picture).string());
    if (!loaded.ok()) {
        if (error != nullptr) *error = loaded.error;
        return false;
    }
    QPainter painter(&surface);
    painter.setClipRect(QRect(0, 0, side, side));
    painter.drawImage(QPoint(0, 0), loaded.image);
    return true;
}

void PlaceControl(QWidget& control, const std::string& layoutFile, std::string_view section, std::string_view key) {
    const SkinRect r = ReadSkinRect(layoutFile, section, key);
    // Negative sizes from the layout become 0.
    control.setGeometry(r.x, r.y, std::max(0, r.w), std::max(0, r.h));
}

void PlaceImageButton(CPngButton& button, const std::string& layoutFile, std::string_view section, std::string_view key,
                      const FaceSet& faces) {
    const SkinRect r = ReadSkinRect(layoutFile, section, key);
    // The geometry comes first because SetFaces repaints immediately and copies a piece of the
    // button's current size.
    button.setGeometry(r.x, r.y, std::max(0, r.w), std::max(0, r.h));
    button.SetFaces(r.x, r.y, faces.normal, faces.hover, faces.pressed, faces.disabled, faces.checked, true);
    // Placement only ever disables; a later visible placement does not enable the button again.
    if (IsHiddenPlacement(r)) button.setEnabled(false);
}

// For a button whose face lies elsewhere on the surface than the button does in the window. Only x
// and y of the face rectangle are used, since the size comes from the button. One surface serves
// all five states, so the face does not change with them.
void PlaceImageButtonSplit(CPngButton& button, const std::string& layoutFile, std::string_view section,
                           std::string_view key, std::string_view faceSection, std::string_view faceKey,
                           const StateSurface* surface) {
    const SkinRect r = ReadSkinRect(layoutFile, section, key);
    button.setGeometry(r.x, r.y, std::max(0, r.w), std::max(0, r.h));
    const SkinRect face = ReadSkinRect(layoutFile, faceSection, faceKey);
    button.SetFaces(face.x, face.y, surface, surface, surface, surface, surface, true);
}

void MoveControlTo(QWidget& control, const std::string& layoutFile, std::string_view section, std::string_view key) {
    const SkinRect r = ReadSkinRect(layoutFile, section, key);
    // Size and face offset stay as they were, so an image button keeps its look at the new
    // position.
    control.move(r.x, r.y);
    control.update();
}

}  // namespace tessel
