// Screenshots of the skinned windows for the documentation, composed the way the program composes them: the
// background picture, each image button's face cut from its state picture at (x - 1, y - 1), the lighting
// pictures, and stand-ins for the program's own widgets (lists, sliders, labels) with texts from a language file.
#pragma once

#include <QString>

namespace tessel::skingen {

// Reads the layout files from layoutDir and the pictures from skinDir (the generator's output), takes texts
// from languageFile and writes main_closed.png, main_open.png, composite.png (macro page),
// composite_key.png (single-key page), profile.png and update.png into
// outDir. False on failure.
bool WritePreviews(const QString& layoutDir, const QString& skinDir, const QString& languageFile,
                   const QString& outDir);

}  // namespace tessel::skingen
