// The desktop's on-screen keyboard: found by name on the search path, started detached.
#pragma once

#include <QString>
#include <QStringList>

namespace tessel {

// The on-screen keyboard programs tried, in order of preference.
QStringList OnScreenKeyboardPrograms();

// The full path of the first on-screen keyboard program found in the folders of `searchPath` (a PATH-style,
// colon-separated list); empty when none is installed there.
QString FindOnScreenKeyboard(const QString& searchPath);

// Starts the program detached; false when it cannot be started.
bool StartOnScreenKeyboard(const QString& program);

}  // namespace tessel
