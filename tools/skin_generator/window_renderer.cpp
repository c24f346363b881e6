/*
 * Draws a window's pictures off screen. RenderWindow and both RenderStatePicture overloads go
 * through Paint, differing in the offset and in how each control's face is chosen; RenderMask
 * draws the outline separately, and SavePicture writes any of the results.
 */
#include "tools/skin_generator/window_renderer.h"

#include <QFileInfo>
#include <QPainter>

#include "tools/skin_generator/skin_style.h"

namespace tessel::skingen {

namespace {

// Controls are painted in layout order, so a later one covers an earlier one where they overlap.
// With offset (-1, -1), a control at (50, 30) lands at (49, 29).
QImage Paint(const WindowLayout& layout, const WindowPainter& painter, QPoint offset,
             const std::function<Face(const LayoutControl&)>& faceOf) {
    QImage image(layout.size, QImage::Format_RGB32);
    // Filled before the offset applies, so edge pixels the shifted chrome may not reach still have
    // a defined colour.
    image.fill(style::kWindowBottom);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(offset);
    painter.PaintChrome(p);
    for (const LayoutControl& control : layout.controls) {
        // Keeps one control's pen, clip or transform from leaking into the next.
        p.save();
        painter.PaintControl(p, control, faceOf(control));
        p.restore();
    }
    return image;
}

}  // namespace

QImage RenderWindow(const WindowLayout& layout, const WindowPainter& painter, Face face) {
    return Paint(layout, painter, QPoint(0, 0), [face](const LayoutControl&) { return face; });
}

QImage RenderStatePicture(const WindowLayout& layout, const WindowPainter& painter,
                          const std::function<Face(const LayoutControl&)>& faceOf) {
    return Paint(layout, painter, QPoint(-1, -1), faceOf);
}

QImage RenderStatePicture(const WindowLayout& layout, const WindowPainter& painter, Face face) {
    return RenderStatePicture(layout, painter, [face](const LayoutControl&) { return face; });
}

QImage RenderMask(QSize size) {
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    // No antialiasing: the program treats only pure white as outside.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), style::kWindowRadius, style::kWindowRadius);
    return mask;
}

bool SavePicture(const QImage& image, const QString& path) {
    // The extension is compared in lower case, and only these three spellings are accepted: "jpeg"
    // returns false.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "jpg") return image.save(path, "JPG", style::kJpegQuality);
    if (ext == "bmp") return image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
    if (ext == "png") return image.save(path, "PNG");
    return false;
}

}  // namespace tessel::skingen
