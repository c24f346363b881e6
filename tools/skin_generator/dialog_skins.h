// Pictures of the three dialogs: the composite key editor with its four page picture sets, the profile manager
// and the firmware update dialog.
#pragma once

#include <QString>

#include "tools/skin_generator/skin_layout.h"

namespace tessel::skingen {

bool WriteCompositePictures(const WindowLayout& layout, const QString& outDir);
bool WriteProfilePictures(const WindowLayout& layout, const QString& outDir);
bool WriteUpdatePictures(const WindowLayout& layout, const QString& outDir);

}  // namespace tessel::skingen
