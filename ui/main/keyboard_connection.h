// What the main window reaches the keyboard and the configuration through, handed over once the keyboard model
// exists: the model, which carries out every request that reaches the keyboard, and what the window draws from.
// Everything here outlives the window.
#pragma once

#include <functional>

#include "base/app_context.h"
#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/config_locks.h"
#include "profiles/user_colour_files.h"

namespace tessel {

class KeyboardModel;

struct KeyboardConnection {
    KeyboardModel* model = nullptr;
    ConfigSets* sets = nullptr;
    AppContext* app = nullptr;
    const TextSource* texts = nullptr;
    UserPrompt* prompt = nullptr;
    UserColourFiles userFiles;
    // The G-key bank the keyboard reports (true for bank B), from the input dispatcher.
    std::function<bool()> gKeyBankIsB;

    bool Complete() const {
        return model != nullptr && sets != nullptr && app != nullptr && texts != nullptr && prompt != nullptr;
    }
};

}  // namespace tessel
