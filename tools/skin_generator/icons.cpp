/*
 * Renders one keyboard glyph on a rounded tile and saves it as three PNG files that differ only in
 * the badge at the lower right. Icon paints each variant from scratch, with its geometry given as
 * fractions of kIconSize, so the proportions hold if that constant changes.
 */
#include "tools/skin_generator/icons.h"

#include <QImage>
#include <QPainter>

#include "tools/skin_generator/control_painter.h"
#include "tools/skin_generator/skin_style.h"

namespace tessel::skingen {

namespace {

constexpr int kIconSize = 256;

enum class Badge { None, Present, Transfer };

// Drawn with thick strokes so that the notification area's small sizes still read.
QImage Icon(Badge badge) {
    // A new QImage holds undefined pixels, so the transparent fill is what keeps the corners
    // outside the rounded tile clear.
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = kIconSize;
    p.setPen(QPen(style::kSeparator.lighter(130), s * 0.02));
    p.setBrush(style::kWindowTop);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.2, s * 0.2);
    // Keyboard body and keys.
    const QRectF body(s * 0.14, s * 0.3, s * 0.72, s * 0.42);
    p.setPen(QPen(style::kLegend, s * 0.045));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, s * 0.06, s * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(style::kLegend);
    // At 256 pixels a key is 19.2 wide with a 10.8 gap, so two rows end about 67 below the top of
    // the body and the long bar starts at about 79, clear of them.
    const qreal k = s * 0.075, gap = s * 0.042;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            p.drawRoundedRect(
                QRectF(body.left() + s * 0.07 + col * (k + gap), body.top() + s * 0.07 + row * (k + gap), k, k),
                s * 0.012, s * 0.012);
    p.drawRoundedRect(QRectF(body.left() + s * 0.19, body.bottom() - s * 0.11, s * 0.34, k * 0.8), s * 0.012,
                      s * 0.012);
    if (badge == Badge::Present) {
        // The outline takes the tile colour, which cuts a visible gap between the badge and the
        // keyboard strokes beneath it.
        p.setPen(QPen(style::kWindowTop, s * 0.04));
        p.setBrush(style::kPresent);
        p.drawEllipse(QPointF(s * 0.76, s * 0.76), s * 0.15, s * 0.15);
    } else if (badge == Badge::Transfer) {
        p.setPen(QPen(style::kWindowTop, s * 0.04));
        p.setBrush(style::kHover);
        p.drawEllipse(QPointF(s * 0.76, s * 0.76), s * 0.17, s * 0.17);
        p.setPen(QPen(style::kWindowTop, s * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(s * 0.76, s * 0.66), QPointF(s * 0.76, s * 0.86));
        p.drawPolyline(
            QPolygonF({QPointF(s * 0.69, s * 0.79), QPointF(s * 0.76, s * 0.86), QPointF(s * 0.83, s * 0.79)}));
    }
    return image;
}

}  // namespace

bool WriteIcons(const QString& outDir) {
    bool ok = Icon(Badge::None).save(outDir + "/tessel.png", "PNG");
    // The &= does not short-circuit, so the remaining icons are still written after one fails.
    ok &= Icon(Badge::Present).save(outDir + "/tessel_present.png", "PNG");
    ok &= Icon(Badge::Transfer).save(outDir + "/tessel_transfer.png", "PNG");
    return ok;
}

}  // namespace tessel::skingen
