// What the main window reaches the keyboard and the configuration through, handed over once the device link
// exists. Everything here outlives the window.
#pragma once

#include <functional>

#include "base/app_context.h"
#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/config_locks.h"
#include "device/device_presence.h"
#include "device/report_transport.h"
#include "profiles/user_colour_files.h"

namespace tessel {

struct KeyboardConnection {
    ConfigSets* sets = nullptr;
    DeviceLink* link = nullptr;
    AppContext* app = nullptr;
    DefaultMatrixStore* defaultMatrix = nullptr;
    const TextSource* texts = nullptr;
    UserPrompt* prompt = nullptr;
    UserColourFiles userFiles;
    // The G-key bank the keyboard reports (true for bank B), from the input dispatcher.
    std::function<bool()> gKeyBankIsB;

    bool Complete() const {
        return sets != nullptr && link != nullptr && app != nullptr && defaultMatrix != nullptr && texts != nullptr &&
               prompt != nullptr;
    }
};

}  // namespace tessel
