// The program's icons by resource id: 128 no keyboard (also the window icon), 141 keyboard present,
// 142 transfer running. Drawn as line glyphs so that they need no files.
#pragma once

#include <QIcon>

namespace tessel {

QIcon ProgramIcon(int resourceId);

}  // namespace tessel
