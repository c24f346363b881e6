/*
 * Paints the parts of the skin with QPainter, from window backgrounds, panels and the wordmark to
 * keycaps, buttons and line glyphs. Callers pass a rectangle and, for controls, a Face, from which
 * fills, borders, text colours and one-pixel shifts follow. Label buttons and framed icon buttons
 * are built on DrawTextButton, and icon buttons end in DrawGlyph. DrawGlyph gives the painter back
 * as it found it; the other drawing functions leave their pen, brush or font set, so each must set
 * what it needs before it draws.
 */
#include "tools/skin_generator/control_painter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QtMath>

#include "tools/skin_generator/skin_style.h"

namespace tessel::skingen {

namespace {

// Round caps and joins let strokes drawn as separate lines meet without a notch, as the arrow
// heads of Swap do. A cap also reaches half the width past the end point, which is why glyph lines
// stop short of the edge of their box.
QPen LinePen(const QColor& c, qreal width) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Sets the opacity to 45 % whatever it was before, so the colour seen depends on what is already
// painted underneath.
QColor Dimmed(const QColor& c) {
    QColor d = c;
    d.setAlphaF(0.45);
    return d;
}

}  // namespace

// Checked gives the same colour as Normal: on the buttons and keys that state shows in the border.
// Without a default label a compiler can warn when a Face is added and not handled here; Normal
// leaves the switch and takes the return at the end.
QColor GlyphColour(Face face) {
    switch (face) {
        case Face::Hover: return style::kHover;
        case Face::Pressed: return style::kPressed;
        case Face::Checked: return style::kLegend;
        case Face::Disabled: return style::kDisabled;
        case Face::Normal: break;
    }
    return style::kLegend;
}

// The gradient fills the whole rectangle, so the corners outside the rounded outline are painted
// too.
void DrawWindowChrome(QPainter& p, QSize size) {
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, style::kWindowTop);
    g.setColorAt(1, style::kWindowBottom);
    p.fillRect(QRect(QPoint(0, 0), size), g);
    p.setPen(QPen(style::kSeparator, 1));
    p.setBrush(Qt::NoBrush);
    // A 1 px pen is centred on its path, so the path runs through pixel centres: at a width of 400
    // it goes from 0.5 to 399.5, and the stroke covers columns 0 to 399 without being cut off.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), style::kWindowRadius,
                      style::kWindowRadius);
}

// The half pixel puts the stroke on one row: y = 46 covers exactly 46 to 47 instead of half of two
// rows.
void DrawSeparator(QPainter& p, int x1, int x2, int y) {
    p.setPen(QPen(style::kSeparator, 1));
    p.drawLine(QPointF(x1, y + 0.5), QPointF(x2, y + 0.5));
}

void DrawPanel(QPainter& p, const QRectF& r) {
    p.setPen(QPen(style::kSeparator, 1));
    p.setBrush(style::kPanel);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void DrawInset(QPainter& p, const QRectF& r) {
    p.setPen(QPen(style::kSeparator, 1));
    p.setBrush(style::kPlate);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

void DrawWordmark(QPainter& p, const QRectF& r, Face face) {
    // All sizes follow from the height. With r 26 high the mark is 18.2 square and starts 3.9
    // down, which centres it vertically; each tile is 7.6 wide, and two tiles with the 3 px gap
    // fill the 18.2 again.
    const qreal s = r.height();
    const QRectF mark(r.left(), r.top() + s * 0.15, s * 0.7, s * 0.7);
    // Four tiles, one lit: the program's mark.
    const qreal t = mark.width() / 2 - 1.5;
    const QColor tiles[4] = {style::kLegend, style::kLegendDim, style::kLegendDim, style::kChecked};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // The first tile takes the colour of the face; the other three look the same in every
        // state.
        p.setBrush(i == 0 ? GlyphColour(face) : tiles[i]);
        // i % 2 is the column and i / 2 the row, so tile 3, the lit one, lands at the lower right.
        p.drawRoundedRect(QRectF(mark.left() + (i % 2) * (t + 3), mark.top() + (i / 2) * (t + 3), t, t), 2, 2);
    }
    QFont f = style::UiFont(int(s * 0.5), true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, s * 0.08);
    p.setFont(f);
    p.setPen(GlyphColour(face));
    // The text box starts 0.3 of the height after the mark and ends at the right edge of r: for
    // 140 by 26 that is 26 from the left and 114 wide.
    p.drawText(QRectF(mark.right() + s * 0.3, r.top(), r.width() - mark.width() - s * 0.3, s),
               Qt::AlignLeft | Qt::AlignVCenter, "TESSEL");
}

// Layers go from back to front: skirt, face, top edge, state border, switch mark, legends. Each
// covers the ones before it, so their order matters.
void DrawKeyCap(QPainter& p, const QRectF& r, const KeyLegend& legend, Face face, bool darkRow, SwitchMark mark) {
    QColor fill = darkRow ? style::kCapDark : style::kCap;
    QColor legendColour = style::kLegend;
    QColor top = style::kCapTopEdge;
    QColor bottom = style::kCapBottomEdge;
    // Shifts the legends only, up for a negative value; the cap itself stays in place.
    qreal lift = 0;
    switch (face) {
        case Face::Hover:
            fill = style::kCapHover;
            lift = -1;
            break;
        case Face::Pressed:
            fill = style::kCapPressed;
            // The top edge takes the colour of the skirt, so the pressed cap loses its highlight
            // and looks sunk.
            top = style::kCapBottomEdge;
            lift = 1;
            break;
        case Face::Disabled:
            // Darkens the fill already chosen for the row, so dark and light rows still differ
            // when disabled. It must come before top takes the fill, which makes the top edge
            // vanish into the face.
            fill = fill.darker(125);
            legendColour = Dimmed(style::kLegend);
            top = fill;
            break;
        // Checked keeps the colours of Normal and gets its border further down.
        case Face::Checked:
        case Face::Normal: break;
    }
    const QRectF cap = r.adjusted(0.5, 0.5, -0.5, -0.5);
    // Bottom edge: the cap's darker skirt, 2 px under the face.
    p.setPen(Qt::NoPen);
    p.setBrush(bottom);
    p.drawRoundedRect(cap, style::kCapRadius, style::kCapRadius);
    // The face is shorter than the cap, leaving 2 px of skirt visible, or 1 px when pressed, so
    // the cap seems to travel down.
    const QRectF faceRect = cap.adjusted(0, 0, 0, face == Face::Pressed ? -1 : -2);
    p.setBrush(fill);
    p.drawRoundedRect(faceRect, style::kCapRadius, style::kCapRadius);
    // Lighter top edge.
    p.setPen(QPen(top, 1));
    // Shortened by the corner radius at both ends, as a straight line would stick out of the
    // rounded corners.
    p.drawLine(QPointF(faceRect.left() + style::kCapRadius, faceRect.top() + 0.5),
               QPointF(faceRect.right() - style::kCapRadius, faceRect.top() + 0.5));
    p.setBrush(Qt::NoBrush);
    if (face == Face::Hover) {
        p.setPen(QPen(style::kHover, 1.5));
        // The path lies 1 px inside r and the stroke reaches 0.75 outwards, so the border stays
        // within r and neighbouring keys are not touched.
        p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), style::kCapRadius, style::kCapRadius);
    } else if (face == Face::Pressed) {
        p.setPen(QPen(style::kPressed, 1.5));
        p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), style::kCapRadius, style::kCapRadius);
    } else if (face == Face::Checked) {
        p.setPen(QPen(style::kChecked, 2));
        p.drawRoundedRect(cap.adjusted(1, 1, -1, -1), style::kCapRadius, style::kCapRadius);
    }
    if (mark != SwitchMark::None) {
        // Off still draws a dot, in the dim legend colour; only None leaves the corner empty.
        const QColor dot = mark == SwitchMark::On ? style::kSwitchOn : style::kLegendDim;
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QPointF(cap.right() - 6, cap.top() + 6), 2.5, 2.5);
        // Painted after the state border and almost on the same path, so on a key switched on this
        // outline lies over the hover, pressed or checked one.
        if (mark == SwitchMark::On) {
            p.setPen(QPen(style::kSwitchOn, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(cap.adjusted(0.75, 0.75, -0.75, -0.75), style::kCapRadius, style::kCapRadius);
        }
    }
    // Legends.
    const QRectF text = faceRect.adjusted(2, 1 + lift, -2, lift);
    p.setPen(face == Face::Hover ? style::kLegend : legendColour);
    if (!legend.upper.isEmpty()) {
        p.setFont(style::UiFont(10));
        p.setPen(face == Face::Disabled ? Dimmed(style::kLegendDim) : style::kLegendDim);
        // The two boxes overlap slightly: with a text area 34 high the upper symbol is centred in
        // 2 to 19 and the main legend in 16 to 32.
        p.drawText(QRectF(text.left(), text.top() + 2, text.width(), text.height() / 2), Qt::AlignCenter, legend.upper);
        p.setPen(legendColour);
        p.setFont(style::UiFont(11));
        p.drawText(QRectF(text.left(), text.center().y() - 1, text.width(), text.height() / 2 - 1), Qt::AlignCenter,
                   legend.main);
    } else {
        // Three characters or more count as a word: "F5" is set at 12, "F10" at 9. The small flag
        // forces the smaller size on shorter legends.
        const bool word = legend.small || legend.main.size() > 2;
        p.setFont(style::UiFont(word ? 9 : 12));
        p.drawText(text, Qt::AlignCenter, legend.main);
    }
}

void DrawTextButton(QPainter& p, const QRectF& r, Face face, bool primary) {
    QColor fill = style::kCap;
    // The primary border shows in the Normal face only, since each other case below replaces it.
    QColor border = primary ? style::kChecked.darker(160) : style::kCapTopEdge;
    qreal width = 1;
    switch (face) {
        case Face::Hover:
            fill = style::kCapHover;
            border = style::kHover;
            width = 1.5;
            break;
        case Face::Pressed:
            fill = style::kCapPressed;
            border = style::kPressed;
            width = 1.5;
            break;
        case Face::Checked:
            border = style::kChecked;
            width = 2;
            break;
        case Face::Disabled:
            fill = style::kCap.darker(120);
            border = style::kSeparator;
            break;
        case Face::Normal: break;
    }
    p.setPen(QPen(border, width));
    p.setBrush(fill);
    // Keeps the outer edge of the stroke half a pixel inside r at any pen width: 1 gives an inset
    // of 1, 1.5 gives 1.25 and 2 gives 1.5.
    const qreal inset = width / 2 + 0.5;
    p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), style::kButtonRadius, style::kButtonRadius);
}

void DrawLabelButton(QPainter& p, const QRectF& r, const QString& text, Face face, int pixelSize) {
    DrawTextButton(p, r, face);
    p.setFont(style::UiFont(pixelSize));
    p.setPen(face == Face::Checked ? style::kLegend : GlyphColour(face));
    // The pressed label moves down by a pixel while the frame stays where it is.
    p.drawText(r.translated(0, face == Face::Pressed ? 1 : 0), Qt::AlignCenter, text);
}

// A flat button has no plate in Normal and Disabled, so the background shows through around its
// glyph.
void DrawIconButton(QPainter& p, const QRectF& r, Glyph glyph, Face face, bool framed) {
    if (framed) {
        DrawTextButton(p, r, face);
    } else if (face != Face::Normal && face != Face::Disabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(face == Face::Pressed ? style::kCapPressed : style::kCap);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
        if (face == Face::Checked) {
            p.setPen(QPen(style::kChecked, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
        }
    }
    // Taken from the shorter side so that the glyph stays square on a wide button: 40 by 24 framed
    // gives 13.2.
    const qreal side = std::min(r.width(), r.height()) * (framed ? 0.55 : 0.5);
    QRectF g(0, 0, side, side);
    g.moveCenter(r.center() + QPointF(0, face == Face::Pressed ? 1 : 0));
    QColor c = GlyphColour(face);
    // A flat icon at rest is drawn dimmer than a framed one, which keeps the legend colour.
    if (!framed && face == Face::Normal) c = style::kLegendDim.lighter(115);
    DrawGlyph(p, g, glyph, c);
}

// Glyph points are fractions of r, so one description serves all sizes. The cases may change pen,
// brush and font freely, because the painter's state is saved first and restored at the end.
void DrawGlyph(QPainter& p, const QRectF& r, Glyph glyph, const QColor& c) {
    const qreal w = r.width(), h = r.height();
    // The stroke grows with the glyph, about 2.4 at a width of 22, and stays at 1.5 below a width
    // of 13.5 so that small glyphs remain visible.
    const qreal lw = std::max<qreal>(1.5, w / 9);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(LinePen(c, lw));
    // For r at (10, 20) and 20 by 20, at(0.5, 0.2) is the point (20, 24).
    auto at = [&](qreal fx, qreal fy) { return QPointF(r.left() + fx * w, r.top() + fy * h); };
    switch (glyph) {
        case Glyph::None: break;
        case Glyph::Menu:
            for (qreal y : {0.2, 0.5, 0.8}) p.drawLine(at(0.1, y), at(0.9, y));
            break;
        case Glyph::Help: {
            // Pulled in by half the stroke, so the outer edge of the circle touches r and does not
            // cross it.
            p.drawEllipse(r.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2));
            QFont f = style::UiFont(int(h * 0.62), true);
            p.setFont(f);
            p.drawText(r, Qt::AlignCenter, "?");
            break;
        }
        case Glyph::Minimise: p.drawLine(at(0.15, 0.7), at(0.85, 0.7)); break;
        case Glyph::Close:
            p.drawLine(at(0.2, 0.2), at(0.8, 0.8));
            p.drawLine(at(0.8, 0.2), at(0.2, 0.8));
            break;
        // The same shape as Close, drawn slightly smaller.
        case Glyph::Cross:
            p.drawLine(at(0.22, 0.22), at(0.78, 0.78));
            p.drawLine(at(0.78, 0.22), at(0.22, 0.78));
            break;
        case Glyph::Globe: {
            const QRectF e = r.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2);
            p.setPen(LinePen(c, lw * 0.8));
            p.drawEllipse(e);
            // The meridian: an ellipse 44 % as wide as the outer circle, centred on it and of the
            // same height.
            p.drawEllipse(QRectF(e.center().x() - e.width() * 0.22, e.top(), e.width() * 0.44, e.height()));
            p.drawLine(QPointF(e.left(), e.center().y()), QPointF(e.right(), e.center().y()));
            break;
        }
        case Glyph::Facebook: {
            p.setPen(LinePen(c, lw * 0.8));
            p.drawRoundedRect(r.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2), w * 0.2, w * 0.2);
            QPainterPath f;
            f.moveTo(at(0.62, 0.98));
            f.lineTo(at(0.62, 0.45));
            // The first control point lies straight above the stem and the second level with the
            // end, so the curve leaves upright and arrives horizontal.
            f.cubicTo(at(0.62, 0.3), at(0.66, 0.26), at(0.78, 0.26));
            p.drawPath(f);
            p.drawLine(at(0.45, 0.52), at(0.8, 0.52));
            break;
        }
        case Glyph::Twitter:
            p.setPen(LinePen(c, lw * 0.8));
            p.drawRoundedRect(r.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2), w * 0.2, w * 0.2);
            p.drawLine(at(0.3, 0.28), at(0.7, 0.72));
            p.drawLine(at(0.7, 0.28), at(0.3, 0.72));
            break;
        case Glyph::Swap:
            // The left arrow points up and the right one down, the second being the first turned
            // by half a circle.
            p.drawLine(at(0.32, 0.15), at(0.32, 0.85));
            p.drawLine(at(0.32, 0.15), at(0.15, 0.35));
            p.drawLine(at(0.32, 0.15), at(0.49, 0.35));
            p.drawLine(at(0.68, 0.15), at(0.68, 0.85));
            p.drawLine(at(0.68, 0.85), at(0.51, 0.65));
            p.drawLine(at(0.68, 0.85), at(0.85, 0.65));
            break;
        case Glyph::Plus:
            p.drawLine(at(0.5, 0.15), at(0.5, 0.85));
            p.drawLine(at(0.15, 0.5), at(0.85, 0.5));
            break;
        case Glyph::Trash:
            p.drawLine(at(0.12, 0.22), at(0.88, 0.22));
            p.drawLine(at(0.38, 0.22), at(0.4, 0.08));
            p.drawLine(at(0.4, 0.08), at(0.6, 0.08));
            p.drawLine(at(0.6, 0.08), at(0.62, 0.22));
            // A polyline and not a polygon, so the bin stays open under its lid.
            p.drawPolyline(QPolygonF({at(0.22, 0.3), at(0.28, 0.92), at(0.72, 0.92), at(0.78, 0.3)}));
            p.drawLine(at(0.42, 0.4), at(0.43, 0.8));
            p.drawLine(at(0.58, 0.4), at(0.57, 0.8));
            break;
        case Glyph::Folder:
            p.drawPolygon(QPolygonF(
                {at(0.08, 0.2), at(0.4, 0.2), at(0.5, 0.32), at(0.92, 0.32), at(0.92, 0.85), at(0.08, 0.85)}));
            p.drawLine(at(0.08, 0.45), at(0.92, 0.45));
            break;
        case Glyph::Check: p.drawPolyline(QPolygonF({at(0.15, 0.52), at(0.4, 0.76), at(0.86, 0.26)})); break;
        case Glyph::Apply:
            p.drawPolyline(QPolygonF({at(0.12, 0.42), at(0.32, 0.62), at(0.66, 0.2)}));
            p.drawPolyline(QPolygonF({at(0.12, 0.72), at(0.12, 0.9), at(0.88, 0.9), at(0.88, 0.72)}));
            break;
        case Glyph::Backup:
            p.drawRoundedRect(QRectF(at(0.12, 0.12), at(0.88, 0.88)), w * 0.08, w * 0.08);
            p.drawRect(QRectF(at(0.3, 0.12), at(0.7, 0.36)));
            p.drawRect(QRectF(at(0.28, 0.56), at(0.72, 0.88)));
            break;
        case Glyph::Upload:
            p.drawLine(at(0.5, 0.12), at(0.5, 0.66));
            p.drawPolyline(QPolygonF({at(0.28, 0.34), at(0.5, 0.12), at(0.72, 0.34)}));
            p.drawPolyline(QPolygonF({at(0.12, 0.66), at(0.12, 0.9), at(0.88, 0.9), at(0.88, 0.66)}));
            break;
        case Glyph::Keyboard: {
            p.drawRoundedRect(QRectF(at(0.06, 0.24), at(0.94, 0.8)), w * 0.08, w * 0.08);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            const qreal k = w * 0.09;
            // The fifth key starts at 0.17 + 4 * 0.145 = 0.75 of the width and ends at 0.84,
            // inside the case that ends at 0.94. More columns or a wider step would run into its
            // edge.
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 5; ++col)
                    p.drawRect(
                        QRectF(r.left() + w * (0.17 + col * 0.145), r.top() + h * (0.35 + row * 0.14), k, k * 0.8));
            p.drawRect(QRectF(at(0.3, 0.64), QSizeF(w * 0.4, k * 0.8)));
            break;
        }
        case Glyph::Eraser:
            p.drawPolygon(QPolygonF({at(0.1, 0.62), at(0.5, 0.18), at(0.9, 0.52), at(0.58, 0.86), at(0.32, 0.86)}));
            p.drawLine(at(0.3, 0.4), at(0.7, 0.74));
            break;
        case Glyph::Chip:
            p.drawRoundedRect(QRectF(at(0.22, 0.22), at(0.78, 0.78)), w * 0.06, w * 0.06);
            // Each pass draws one pin on each of the four sides, twelve in all.
            for (qreal t : {0.35, 0.5, 0.65}) {
                p.drawLine(at(t, 0.05), at(t, 0.2));
                p.drawLine(at(t, 0.8), at(t, 0.95));
                p.drawLine(at(0.05, t), at(0.2, t));
                p.drawLine(at(0.8, t), at(0.95, t));
            }
            break;
        case Glyph::Profile:
            p.drawRoundedRect(QRectF(at(0.1, 0.15), at(0.9, 0.85)), w * 0.08, w * 0.08);
            for (qreal y : {0.35, 0.5, 0.65}) p.drawLine(at(0.3, y), at(0.75, y));
            // The bullets come after the lines because they need a fill and no pen, while the
            // lines need the pen.
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            for (qreal y : {0.35, 0.5, 0.65}) p.drawEllipse(at(0.2, y), lw * 0.6, lw * 0.6);
            break;
    }
    // Pairs with the save above, so a case must leave by break; a return would leave the saved
    // state on the painter's stack.
    p.restore();
}

}  // namespace tessel::skingen
