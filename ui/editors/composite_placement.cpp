/*
 * Computes the editor's top-left corner from plain rectangles, without touching a widget. Edges
 * are half-open, so a dialog that exactly fills the free space still fits.
 */
#include "ui/editors/composite_placement.h"

namespace tessel {

namespace {

// Edges of a rectangle as the half-open coordinates the rule measures with (QRect::right() is inclusive).
int RightEdge(const QRect& r) { return r.x() + r.width(); }
int BottomEdge(const QRect& r) { return r.y() + r.height(); }

}  // namespace

// On a 1920 by 1080 screen, a 300 by 200 dialog and a 40 by 40 key at (1800, 1000) leave 80 to the
// right and 40 below, so the result is (1500, 800).
QPoint PlaceBesideKey(const QRect& key, QSize dialog, const QRect& screen) {
    const int w = dialog.width(), h = dialog.height();
    const bool fitsBelow = BottomEdge(screen) - BottomEdge(key) >= h;
    const bool fitsAbove = key.y() - screen.y() >= h;
    const bool fitsRight = RightEdge(screen) - RightEdge(key) >= w;
    const bool fitsLeft = key.x() - screen.x() >= w;
    if (fitsRight && fitsBelow) return {RightEdge(key), BottomEdge(key)};
    if (fitsRight && fitsAbove) return {RightEdge(key), key.y() - h};
    if (fitsLeft && fitsBelow) return {key.x() - w, BottomEdge(key)};
    if (fitsLeft && fitsAbove) return {key.x() - w, key.y() - h};
    return {RightEdge(key), BottomEdge(key)};
}

QPoint CentreOnScreen(QSize dialog, const QRect& screen) {
    return {screen.x() + (screen.width() - dialog.width()) / 2, screen.y() + (screen.height() - dialog.height()) / 2};
}

}  // namespace tessel
