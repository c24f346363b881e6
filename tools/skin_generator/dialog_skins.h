// Pictures of the dialogs: the composite key editor with its four page picture sets, the profile manager, the
// firmware update dialog, and the per-application rules dialog with its rule editor.
#pragma once

#include <QString>

#include "tools/skin_generator/skin_layout.h"

namespace tessel::skingen {

bool WriteCompositePictures(const WindowLayout& layout, const QString& outDir);
bool WriteProfilePictures(const WindowLayout& layout, const QString& outDir);
bool WriteUpdatePictures(const WindowLayout& layout, const QString& outDir);
bool WriteRulesPictures(const WindowLayout& layout, const QString& outDir);
bool WriteRuleEditorPictures(const WindowLayout& layout, const QString& outDir);

}  // namespace tessel::skingen
