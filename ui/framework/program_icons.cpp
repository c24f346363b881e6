/*
 * Draws the program's icons in code at several sizes. A keyboard glyph forms the base, and the
 * resource id decides whether a dot or an arrow is added over its upper right corner. Shapes are
 * given on a 32-unit grid and scaled to the wanted side, so a new shape should be laid out within
 * 0 to 32.
 */
#include "ui/framework/program_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/framework/tray_icon_state.h"

namespace tessel {

namespace {

const QColor kGlyph(0xE8, 0xE8, 0xE8);
const QColor kBackground(0x1F, 0x22, 0x27);
const QColor kPresentDot(0x2E, 0xCC, 0x40);
const QColor kTransferArrow(0xFF, 0x82, 0x00);

// A keyboard outline with three rows of keys, on a dark rounded square.
void DrawKeyboard(QPainter& p, int side) {
    // At side 16 this is 0.5, so the 26x15 outline becomes 13x7.5 pixels.
    const qreal s = side / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kBackground);
    p.drawRoundedRect(QRectF(0, 0, side, side), 6 * s, 6 * s);
    p.setPen(QPen(kGlyph, 1.6 * s));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3 * s, 9 * s, 26 * s, 15 * s), 2.5 * s, 2.5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col)
            p.drawRect(QRectF((6 + col * 3.6) * s, (12 + row * 3.6) * s, 2.2 * s, 2.2 * s));
    // The third row is a single long bar below the two rows of six keys.
    p.drawRect(QRectF(10 * s, 19.5 * s, 12 * s, 2 * s));
}

QPixmap RenderIcon(int resourceId, int side) {
    QPixmap pixmap(side, side);
    // A new QPixmap holds undefined pixels, so it must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    DrawKeyboard(p, side);
    const qreal s = side / 32.0;
    if (resourceId == kIconKeyboardPresent) {
        p.setBrush(kPresentDot);
        // The ring in the background colour sets the dot apart from the keyboard outline.
        p.setPen(QPen(kBackground, 1.5 * s));
        p.drawEllipse(QRectF(21 * s, 1 * s, 10 * s, 10 * s));
    } else if (resourceId == kIconTransfer) {
        QPainterPath arrow;
        // Starts at the tip and runs clockwise round an arrow pointing up: head from 21 to 31,
        // shaft from 24 to 28.
        arrow.moveTo(26 * s, 1 * s);
        arrow.lineTo(31 * s, 7 * s);
        arrow.lineTo(28 * s, 7 * s);
        arrow.lineTo(28 * s, 12 * s);
        arrow.lineTo(24 * s, 12 * s);
        arrow.lineTo(24 * s, 7 * s);
        arrow.lineTo(21 * s, 7 * s);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kTransferArrow);
        p.drawPath(arrow);
    }
    return pixmap;
}

}  // namespace

// Any other id gives the plain keyboard. Each size is drawn anew, so lines stay sharp instead of
// being scaled from one bitmap.
QIcon ProgramIcon(int resourceId) {
    QIcon icon;
    for (int side : {16, 22, 32, 48, 64}) icon.addPixmap(RenderIcon(resourceId, side));
    return icon;
}

}  // namespace tessel
