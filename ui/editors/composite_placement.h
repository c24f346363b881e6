// Where the key editor appears: beside the clicked key where it fits, or centred when it edits macros only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tessel {

// The editor's top-left corner for a dialog of size `dialog` beside the key button at `key` (screen
// coordinates) on the screen area `screen`. Tried in order: right of the key below it, right of the key above it,
// left of the key below it, left of the key above it; when none fits, right of the key below it.
QPoint PlaceBesideKey(const QRect& key, QSize dialog, const QRect& screen);

// The top-left corner that centres the dialog on the screen area.
QPoint CentreOnScreen(QSize dialog, const QRect& screen);

}  // namespace tessel
