// The main window's pictures: background, mask, the four state pictures, the two switch-mode pictures and the
// arrow frames of the flip view.
#pragma once

#include <QString>

#include "tools/skin_generator/skin_layout.h"

namespace tessel::skingen {

// Writes every main-window picture into outDir. version is printed at the version control. False on failure.
bool WriteMainWindowPictures(const WindowLayout& layout, const QString& outDir, const QString& version);

}  // namespace tessel::skingen
