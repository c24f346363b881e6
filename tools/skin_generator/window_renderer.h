// Turns a window description into its pictures: the background, the mask and the full-window state pictures
// from which the program's image buttons cut their faces.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

#include "tools/skin_generator/control_painter.h"
#include "tools/skin_generator/skin_layout.h"

namespace tessel::skingen {

// Draws one window: the chrome under the controls, then each control in a face. A painter that does not know a
// control draws nothing for it (plain controls such as labels and lists are the program's own widgets).
class WindowPainter {
public:
    virtual ~WindowPainter() = default;
    virtual void PaintChrome(QPainter& p) const = 0;
    virtual void PaintControl(QPainter& p, const LayoutControl& control, Face face) const = 0;
};

// The window as it looks with every control in face; the background uses Face::Normal.
QImage RenderWindow(const WindowLayout& layout, const WindowPainter& painter, Face face);

// A state picture. An image button at (x, y) shows the picture's pixels from (x - 1, y - 1), so the picture is
// the window drawn one pixel up and to the left; faces then line up with the background around them.
QImage RenderStatePicture(const WindowLayout& layout, const WindowPainter& painter,
                          const std::function<Face(const LayoutControl&)>& faceOf);
QImage RenderStatePicture(const WindowLayout& layout, const WindowPainter& painter, Face face);

// The shape mask: pure white outside the rounded window outline, black inside.
QImage RenderMask(QSize size);

// Saves by the file name's extension (.jpg, .bmp, .png). False on failure.
bool SavePicture(const QImage& image, const QString& path);

}  // namespace tessel::skingen
