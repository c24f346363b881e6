// What the key editor reaches the rest of the program through. Everything here outlives the editor.
#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "base/app_paths.h"
#include "base/settings_store.h"
#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/config_locks.h"
#include "config/key_mark_sink.h"

namespace tessel {

struct CompositeEditorServices {
    FixedPaths paths;                   // program folder, the editor's layout file and skin folder, help folder
    ConfigSets* sets = nullptr;         // required: the working configuration the editor reads and writes
    const TextSource* texts = nullptr;  // required: texts in the current language
    UserPrompt* prompt = nullptr;       // required: messages and questions
    SettingsStore* settings = nullptr;  // where the record-delay option is kept; none keeps it for the session
    KeyMarkSink* keySink = nullptr;     // the main window's key buttons: marks, tooltips, pending changes
    // The keyboard's active profile, -1 when it is not known (Apply then writes nothing).
    std::function<int()> activeProfile;
    // Before Apply writes into the working configuration: false, after telling the user, when that configuration
    // is a fallback for one the keyboard could not give and reading it again failed (Apply then writes nothing).
    // Without one Apply writes.
    std::function<bool()> ensureConfigurationRead;
    // True while the keyboard's G-key bank B is selected.
    std::function<bool()> gKeyBankIsB;
    // The text of a language key in the language of an index (relabelling); without one the current language.
    std::function<std::string(std::string_view key, int languageIndex)> lookup;
    // The clicked key button's rectangle on the screen; without one the editor is centred.
    std::function<QRect(int controlId)> keyButtonRect;
    // F1: the help page.
    std::function<void()> openHelp;
    // Tells the user that a skin picture of the editor cannot be used (one line naming the file).
    std::function<void(const std::string& line)> reportSkinFailure;
    // The desktop's on-screen keyboard program, empty when none is installed; without one the search path is
    // searched. startProgram starts it (without one, detached).
    std::function<QString()> findOnScreenKeyboard;
    std::function<bool(const QString& program)> startProgram;
};

}  // namespace tessel
