/*
 * Paints the lighting panel's pictures and writes them as BMP files. WriteLightingPictures reads
 * most sizes from the window layout and passes each picture to Save as a name, a size and a
 * drawing function. Save prepares the canvas, runs the function on it and hands the result to
 * SavePicture. The drawing functions keep no state between calls; the tile-based ones share Tile
 * and TileGlyph, so their idle and selected looks stay alike.
 */
#include "tools/skin_generator/lighting_pictures.h"

#include <QConicalGradient>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <functional>

#include "tools/skin_generator/control_painter.h"
#include "tools/skin_generator/skin_style.h"
#include "tools/skin_generator/window_renderer.h"

namespace tessel::skingen {

namespace {

constexpr int kSliderThumbs = 26;  // thumbs 0..25: brightness 0..5, speed positions 10..15, the rest spare
constexpr QSize kThumbSize{22, 22};
constexpr QSize kToolSize{32, 32};  // the user-mode tool pictures sit in controls the window never shows
// Serves both as the number of pictures and as the number of segments in the ring. ProgressFrame
// steps by 36 degrees, which closes the circle only with ten segments, so the two must change
// together.
constexpr int kProgressFrames = 10;

// Preset colours, red, green, blue, in the order of the eight preset pictures.
constexpr int kPresets[8][3] = {{235, 99, 30}, {255, 0, 0},   {0, 126, 255}, {90, 255, 0},
                                {234, 255, 0}, {255, 192, 0}, {255, 0, 180}, {174, 0, 255}};

// Grid colours red, yellow, green, blue.
const QColor kGrid[4] = {QColor(0xe5, 0x39, 0x35), QColor(0xfd, 0xd8, 0x35), QColor(0x43, 0xa0, 0x47),
                         QColor(0x1e, 0x88, 0xe5)};
// File name stems, matched to kGrid by index; reordering one array without the other would put
// colours under the wrong names.
const char* const kGridNames[4] = {"hong", "huang", "lv", "lan"};

using Drawer = std::function<void(QPainter&, const QRectF&)>;

bool Save(const QString& outDir, const QString& name, QSize size, const Drawer& draw) {
    // A rectangle without a usable size, such as 0 x 0, still yields a 24 x 24 picture, so the
    // painter has a real image to work on.
    if (size.width() < 2 || size.height() < 2) size = QSize(24, 24);
    // This format has no transparency, so the panel colour is painted in as background and
    // smoothed edges blend into it. The pictures therefore match only a panel of that colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(style::kPanel);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, QRectF(0, 0, size.width(), size.height()));
    // Ends painting before the image is passed on, so that no painter is still active on it while
    // it is saved.
    p.end();
    return SavePicture(image, outDir + "/" + name + ".bmp");
}

QPen Line(const QColor& c, qreal w = 2) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A rounded tile; selected tiles are lit in the accent colour.
void Tile(QPainter& p, const QRectF& r, bool selected) {
    p.setPen(QPen(selected ? style::kChecked : style::kSeparator, selected ? 2 : 1));
    p.setBrush(selected ? style::kChecked.darker(250) : style::kCap);
    // A pen is centred on its path, so the 1 pixel inset keeps the 2 pixel selected border wholly
    // inside the picture.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
}

QColor TileGlyph(bool selected) { return selected ? style::kLegend : style::kLegendDim; }

// Draws two arrowheads pointing right about the origin, then relies on the rotation for the other
// directions. Qt's y axis runs downwards, so positive angles turn clockwise: 90 points down and
// -90 up. save and restore keep the shifted, turned coordinates from reaching later drawing.
void Chevrons(QPainter& p, const QRectF& r, qreal angleDegrees, const QColor& c) {
    p.save();
    p.translate(r.center());
    p.rotate(angleDegrees);
    const qreal d = std::min(r.width(), r.height()) * 0.18;
    p.setPen(Line(c));
    for (qreal off : {-d * 0.7, d * 0.7})
        p.drawPolyline(QPolygonF({QPointF(off - d * 0.5, -d), QPointF(off + d * 0.5, 0), QPointF(off - d * 0.5, d)}));
    p.restore();
}

void DirectionPicture(QPainter& p, const QRectF& r, qreal angle, bool selected) {
    Tile(p, r, selected);
    Chevrons(p, r, angle, TileGlyph(selected));
}

// Spread (arrows pointing out of the centre) and gather (arrows pointing into it).
void SpreadGather(QPainter& p, const QRectF& r, bool spread, bool selected) {
    Tile(p, r, selected);
    const QColor c = TileGlyph(selected);
    p.setPen(Line(c));
    const QPointF m = r.center();
    // In a 40 x 40 picture a is 4.8 and far is 12. On the right side, spread runs from 5.76 out to
    // a tip at 12 with its barbs back at 7.2; gather runs from 12 in to a tip at 5.76 with its
    // barbs at 10.56.
    const qreal a = std::min(r.width(), r.height()) * 0.12, far = r.width() * 0.3;
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(m, 2, 2);
    for (int side : {-1, 1}) {
        const qreal tip = spread ? side * far : side * a * 1.2;
        const qreal tail = spread ? side * a * 1.2 : side * far;
        p.drawLine(QPointF(m.x() + tail, m.y()), QPointF(m.x() + tip, m.y()));
        const qreal back = spread ? -side * a : side * a;
        p.drawPolyline(QPolygonF({QPointF(m.x() + tip + back, m.y() - a), QPointF(m.x() + tip, m.y()),
                                  QPointF(m.x() + tip + back, m.y() + a)}));
    }
}

void Swatch(QPainter& p, const QRectF& r, const QColor& c, bool selected) {
    // The colour keeps the same size in both states. The 4 pixel inset leaves room for the
    // selection ring, which covers the outer 2 pixels and leaves a 2 pixel gap.
    const QRectF s = r.adjusted(4, 4, -4, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(s, 5, 5);
    if (selected) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
    }
}

// Multicolour switch: an empty box when off, a rainbow ring with a tick when on.
void Multicolour(QPainter& p, const QRectF& r, bool on) {
    const QRectF b = r.adjusted(2, 2, -2, -2);
    if (on) {
        QConicalGradient g(b.center(), 90);
        const QColor hues[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
        // Seven stops run from 0 to 1, with red at both ends so that the sweep closes without a
        // seam. Dividing by 6.0 matters, as integer division would put the first six stops at 0.
        for (int i = 0; i < 7; ++i) g.setColorAt(i / 6.0, hues[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(b, 4, 4);
        p.setPen(Line(Qt::white, 2));
        p.drawPolyline(QPolygonF({QPointF(b.left() + b.width() * 0.22, b.center().y()),
                                  QPointF(b.left() + b.width() * 0.43, b.bottom() - b.height() * 0.25),
                                  QPointF(b.right() - b.width() * 0.2, b.top() + b.height() * 0.25)}));
    } else {
        p.setPen(QPen(style::kLegendDim, 1.5));
        p.setBrush(style::kPlate);
        p.drawRoundedRect(b, 4, 4);
    }
}

// Panel switch: a pill track with its knob left (closed) or right and lit (open).
void PanelSwitch(QPainter& p, const QRectF& r, bool open) {
    // Limits the track to half the picture's width so that it stays a pill. For 40 x 20 the height
    // is 16 and the knob 10, placed at x = 5 when closed and x = 25 when open, 3 pixels from the
    // track's end either way.
    const qreal h = std::min(r.height() - 4, r.width() / 2);
    const QRectF track(r.left() + 2, r.center().y() - h / 2, r.width() - 4, h);
    p.setPen(QPen(open ? style::kChecked : style::kSeparator, 1));
    p.setBrush(open ? style::kChecked : style::kPlate);
    p.drawRoundedRect(track, h / 2, h / 2);
    const qreal k = h - 6;
    const qreal x = open ? track.right() - 3 - k : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(open ? style::kLegend : style::kLegendDim);
    p.drawEllipse(QRectF(x, track.top() + 3, k, k));
}

// Paint tools: the brush paints with the user colour, the bucket with the base colour.
void Tool(QPainter& p, const QRectF& r, bool brush, bool selected) {
    Tile(p, r, selected);
    const QColor c = TileGlyph(selected);
    // Keeps the middle half of the tile in both directions, and the glyph below is measured from
    // it.
    const QRectF g = r.adjusted(r.width() * 0.25, r.height() * 0.25, -r.width() * 0.25, -r.height() * 0.25);
    p.setPen(Line(c, 1.8));
    p.setBrush(Qt::NoBrush);
    if (brush) {
        p.drawLine(QPointF(g.right(), g.top()), QPointF(g.left() + g.width() * 0.35, g.bottom() - g.height() * 0.35));
        p.setBrush(c);
        p.drawEllipse(QPointF(g.left() + g.width() * 0.22, g.bottom() - g.height() * 0.22), g.width() * 0.17,
                      g.width() * 0.17);
    } else {
        p.drawRoundedRect(QRectF(g.left(), g.top() + g.height() * 0.25, g.width() * 0.75, g.height() * 0.75), 2, 2);
        p.setBrush(c);
        p.drawEllipse(QPointF(g.right(), g.bottom() - 2), 2.2, 2.2);
    }
}

// One frame of the Apply progress ring: ten segments, the current one lit with a fading tail behind it.
void ProgressFrame(QPainter& p, const QRectF& r, int frame) {
    const QPointF m = r.center();
    // The 1.5 pixel margin holds the round line ends, which reach 1.3 pixels beyond the end point
    // with a 2.6 pen.
    const qreal outer = std::min(r.width(), r.height()) / 2 - 1.5, inner = outer * 0.55;
    for (int i = 0; i < kProgressFrames; ++i) {
        // Adding kProgressFrames before the remainder keeps the value from going negative. In
        // frame 0, segment 9 gives (0 - 9 + 10) % 10 = 1, so the tail wraps round behind segment
        // 0. Ages 1 to 3 are darkened by 200, 260 and 320; older ones get the plain separator
        // colour.
        const int age = (frame - i + kProgressFrames) % kProgressFrames;  // 0 = the lit segment
        QColor c = age == 0 ? style::kHover : age < 4 ? style::kHover.darker(140 + age * 60) : style::kSeparator;
        // Segment 0 is at the top, and the angle grows clockwise.
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        p.setPen(Line(c, 2.6));
        p.drawLine(QPointF(m.x() + inner * std::cos(a), m.y() + inner * std::sin(a)),
                   QPointF(m.x() + outer * std::cos(a), m.y() + outer * std::sin(a)));
    }
}

// A slider thumb: a round knob with its value printed small inside.
void Thumb(QPainter& p, const QRectF& r, int value) {
    const QRectF k = r.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(style::kHover, 1.5));
    p.setBrush(style::kCapHover);
    p.drawEllipse(k);
    p.setPen(style::kLegend);
    // Two-digit values use a smaller font to fit inside the knob.
    p.setFont(style::UiFont(value >= 10 ? 8 : 9, true));
    p.drawText(k, Qt::AlignCenter, QString::number(value));
}

}  // namespace

bool WriteLightingPictures(const WindowLayout& layout, const QString& outDir) {
    const QSize toggle = layout.Rect("CONTROL_DengStaPic").size();
    const QSize direction = layout.Rect("CONTROL_BLFXLStaPic").size();
    const QSize grid = layout.Rect("CONTROL_HONGPIC").size();
    const QSize multi = layout.Rect("CONTROL_FYSJSStaPic").size();
    const QSize progress = layout.Rect("CONTROL_JDTStatic").size();
    const QSize preset = layout.Rect("CONTROL_Color1").size();
    bool ok = true;
    // Each result is joined with &=, which always evaluates the right side, so one failed picture
    // does not stop the others, yet the final result is false.
    ok &= Save(outDir, "dengup", toggle, [](QPainter& p, const QRectF& r) { PanelSwitch(p, r, false); });
    ok &= Save(outDir, "dengdown", toggle, [](QPainter& p, const QRectF& r) { PanelSwitch(p, r, true); });
    // "up" pictures are the idle direction, "down" ones the chosen direction.
    const struct {
        const char* name;
        qreal angle;
    } arrows[] = {{"left", 180}, {"right", 0}, {"up", -90}, {"down", 90}};
    // The state suffix follows the direction name, so "up" yields "upup" and "updown", and "down"
    // yields "downup" and "downdown". The lambda captures the loop variables by reference, which
    // works because Save calls it before returning.
    for (const auto& a : arrows)
        for (bool selected : {false, true})
            ok &= Save(outDir, QString(a.name) + (selected ? "down" : "up"), direction,
                       [&](QPainter& p, const QRectF& r) { DirectionPicture(p, r, a.angle, selected); });
    for (bool selected : {false, true}) {
        ok &= Save(outDir, selected ? "kuosandown" : "kuosan", direction,
                   [&](QPainter& p, const QRectF& r) { SpreadGather(p, r, true, selected); });
        ok &= Save(outDir, selected ? "julongdown" : "julong", direction,
                   [&](QPainter& p, const QRectF& r) { SpreadGather(p, r, false, selected); });
    }
    // The idle picture has the bare stem and the selected one adds "ok", unlike the up and down
    // suffixes used elsewhere.
    for (int i = 0; i < 4; ++i)
        for (bool selected : {false, true})
            ok &= Save(outDir, QString(kGridNames[i]) + (selected ? "ok" : ""), grid,
                       [&](QPainter& p, const QRectF& r) { Swatch(p, r, kGrid[i], selected); });
    ok &= Save(outDir, "sjsup", multi, [](QPainter& p, const QRectF& r) { Multicolour(p, r, false); });
    ok &= Save(outDir, "sjsdown", multi, [](QPainter& p, const QRectF& r) { Multicolour(p, r, true); });
    for (int tool = 1; tool <= 2; ++tool)
        for (bool selected : {false, true})
            ok &= Save(outDir, QString("user%1%2").arg(tool).arg(selected ? "down" : "up"), kToolSize,
                       [&](QPainter& p, const QRectF& r) { Tool(p, r, tool == 1, selected); });
    // Frames count from 0 but file names from 1, so frame 0 is written as jdt1 and frame 9 as
    // jdt10.
    for (int f = 0; f < kProgressFrames; ++f)
        ok &= Save(outDir, QString("jdt%1").arg(f + 1), progress,
                   [&](QPainter& p, const QRectF& r) { ProgressFrame(p, r, f); });
    // The file name is the bare value, from 0.bmp to 25.bmp, and the same number is printed on the
    // knob.
    for (int v = 0; v < kSliderThumbs; ++v)
        ok &= Save(outDir, QString::number(v), kThumbSize, [&](QPainter& p, const QRectF& r) { Thumb(p, r, v); });
    for (int i = 0; i < 8; ++i)
        ok &= Save(outDir, QString("Color%1").arg(i + 1), preset, [&](QPainter& p, const QRectF& r) {
            // Swatch insets by 4, so growing the rectangle by 3 first leaves a 1 pixel margin and
            // the colour nearly fills the picture. The selection ring would fall outside the
            // picture here, which is why selected is false.
            Swatch(p, r.adjusted(-3, -3, 3, 3), QColor(kPresets[i][0], kPresets[i][1], kPresets[i][2]), false);
        });
    return ok;
}

}  // namespace tessel::skingen
