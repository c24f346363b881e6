// The lighting panel's small pictures (".bmp" beside the layout files): panel switch, direction pairs, grid
// colours, multicolour and tool pictures, the Apply progress frames, slider thumbs and colour presets. Each is
// drawn at the size of the control that shows it, on the panel's colour.
#pragma once

#include <QString>

#include "tools/skin_generator/skin_layout.h"

namespace tessel::skingen {

// Writes every lighting picture into outDir. False on failure.
bool WriteLightingPictures(const WindowLayout& mainLayout, const QString& outDir);

}  // namespace tessel::skingen
