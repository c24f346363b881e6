// The skinned dialog base: a borderless window painted with a background picture, cut to the shape of a mask
// picture, sized to the picture, and dragged by any point of its background. The pictures are named in the
// window's layout file (section "SCREEN", keys "Main" and "Mask").
#pragma once

#include <QDialog>
#include <QImage>
#include <string>

#include "base/cini_file.h"

namespace tessel {

class CBaseDialog : public QDialog {
    Q_OBJECT
public:
    // layoutFile: the window's layout file; skinFolder: the folder picture names are relative to.
    CBaseDialog(QWidget* parent, std::string layoutFile, std::string skinFolder);
    ~CBaseDialog() override;

    // Reads the layout, checks that background and mask are pictures and sizes the window to the
    // background. Returns an empty text on success, else one line naming what failed (a picture missing or
    // not decodable). The pictures themselves are decoded, and the window shaped, when it is first shown
    // (FinishSkin), so a window that waits hidden does not hold them.
    std::string ApplySkin();
    // Decodes background and mask and shapes the window, if the skin applied last is not yet drawn.
    // Returns an empty text on success or when there is nothing to do.
    std::string FinishSkin();
    bool SkinPending() const { return skinPending_; }
    // Forgets the background and mask pictures.
    void ReleaseSkin();

    const QImage& Background() const { return background_; }
    // Whether the platform gives windows a shape (X11); elsewhere (Wayland, offscreen) the background's cut-off
    // corners are transparent pixels of a translucent window.
    static bool WindowShapesSupported();
    const CIniFile& LayoutReader() const { return layout_; }
    const std::string& LayoutFile() const { return layoutFile_; }
    const std::string& SkinFolder() const { return skinFolder_; }
    bool IsSkinning() const { return skinning_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A skin picture that could be read in its header at start-up but not decoded at first show. The window
    // stays up, unshaped or without that picture; this says which file failed and why.
    virtual void OnSkinPictureFailed(const std::string& error);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // OK releases the pictures before the dialog ends.
    void accept() override;

private:
    QImage background_;
    bool skinning_ = false;
    bool skinPending_ = false;  // pictures checked but not decoded yet
    std::string backgroundPath_;
    std::string maskPath_;
    std::string layoutFile_;
    std::string skinFolder_;
    CIniFile layout_;
    bool dragging_ = false;  // a move by hand is running (when the window system does not move it)
    QPoint dragOffset_;      // pointer position relative to the window's top-left corner
};

}  // namespace tessel
