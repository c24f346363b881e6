// Placing controls from a window's skin layout file and building the state surfaces image buttons cut their
// faces from. Layout files are read on every placement; nothing is cached.
#pragma once

#include <QImage>
#include <QSize>
#include <string>
#include <string_view>

#include "base/skin_rect.h"

class QWidget;

namespace tessel {

class CPngButton;

// The section of a skin layout file that places a window's controls.
inline constexpr const char* kSkinButtonSection = "BUTTONINFO";

// A full-window picture of one state. Surfaces belong to the window that built them.
using StateSurface = QImage;

// The five surfaces of an image button: normal, hover, pressed, disabled, checked.
struct FaceSet {
    const StateSurface* normal = nullptr;
    const StateSurface* hover = nullptr;
    const StateSurface* pressed = nullptr;
    const StateSurface* disabled = nullptr;
    const StateSurface* checked = nullptr;
};

// The rectangle under key in section of the layout file; a missing file or key reads as (1, 1, 1, 1).
SkinRect ReadSkinRect(const std::string& layoutFile, std::string_view section, std::string_view key);

// Builds a surface of the window's client size plus 100 in each direction and draws the picture (relative
// to the program folder) at (0, 0) without scaling, clipped to a square of side client width + 100. A
// picture that cannot be loaded leaves the surface undrawn. Returns false in that case, with the reason (naming
// the file) in error when one is given.
bool LoadStateSurface(StateSurface& surface, const std::string& programDir, const std::string& picture,
                      QSize clientSize, std::string* error = nullptr);

// Moves and sizes the control.
void PlaceControl(QWidget& control, const std::string& layoutFile, std::string_view section, std::string_view key);
// Moves and sizes the button and gives it its faces at the rectangle's x and y; a placement at (1, 1)
// disables it.
void PlaceImageButton(CPngButton& button, const std::string& layoutFile, std::string_view section, std::string_view key,
                      const FaceSet& faces);
// Moves and sizes the button from the first key; all five faces come from the one surface at the second
// key's x and y. The second key does not disable the button.
void PlaceImageButtonSplit(CPngButton& button, const std::string& layoutFile, std::string_view section,
                           std::string_view key, std::string_view faceSection, std::string_view faceKey,
                           const StateSurface* surface);
// Moves the control to x, y keeping its size, and repaints it.
void MoveControlTo(QWidget& control, const std::string& layoutFile, std::string_view section, std::string_view key);

}  // namespace tessel
