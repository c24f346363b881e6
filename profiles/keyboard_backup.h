// Building a configuration image file straight from the keyboard: its three key blocks and its macro area.
#pragma once

#include <filesystem>

#include "base/app_context.h"
#include "base/text_source.h"
#include "config/key_entry.h"
#include "device/report_transport.h"

namespace tessel {

struct KeyboardReadContext {
    DeviceLink& link;
    AppContext& app;                 // the active-profile cache
    const KeyMatrix& defaultMatrix;  // keys equal to their default entry stay default
    const TextSource& texts;         // names of macros that have none
};

// Reads the keyboard's configuration and writes it to path as an image file (no string area: texts of
// program and text keys live only on the computer). The file is replaced only once it is complete, so a failed
// read or write leaves any previous file as it was. Returns 1 when written, 0 otherwise.
int BuildImageFileFromKeyboard(KeyboardReadContext& context, const std::filesystem::path& path);

}  // namespace tessel
