// Small stand-ins for the user-facing interfaces, shared by the test suites: a text table, a prompt and a key-mark sink that record.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/key_mark_sink.h"

namespace tessel::test {

// Lookup and Set share one map from key to text, so a test can change a text after handing the
// table over, and the next Lookup returns the new one.
class TableTexts : public TextSource {
public:
    TableTexts() = default;
    explicit TableTexts(std::map<std::string, std::string> texts) : texts_(std::move(texts)) {}
    // The section is ignored, so a key has the same text in every section. The map is keyed by
    // std::string and its default comparison takes no string_view, hence the copy of the key.
    std::string Lookup(TextSection, std::string_view key) const override {
        const auto it = texts_.find(std::string(key));
        // A missing key gives the visible text "#Error" rather than an empty string or an
        // exception, so a default-constructed table answers "#Error" to every key until Set is
        // called.
        return it == texts_.end() ? "#Error" : it->second;
    }
    void Set(const std::string& key, const std::string& text) { texts_[key] = text; }

private:
    std::map<std::string, std::string> texts_;
};

// The texts the configuration model shows, in a readable English form.
inline TableTexts ConfigTexts() {
    // Placeholders such as %03X and %s stay in the text as they are, since Lookup formats nothing;
    // filling them in is left to the code that asks.
    return TableTexts({
        {"IDS_KEYBOARD_A", "A"},
        {"IDS_KEYBOARD_B", "B"},
        {"IDS_KEYBOARD_ESC", "Esc"},
        {"IDS_KEYBOARD_LCTRL", "Left Ctrl"},
        {"IDS_KEYBOARD_PRINT", "Print Screen"},
        {"MEDIA_V_ADD_7", "Volume Up"},
        {"UNKNOWN_KEY", "Key %03X"},
        {"KEY_PROMPT_SET", " - assigned ("},
        {"KEY_PROMPT_SINGLE", "key: "},
        {"KEY_PROMPT_MACRO", "macro: "},
        {"KEY_PROMPT_MEDIA", "media: "},
        {"KEY_PROMPT_FUNCTION", "function: "},
        {"FUNC_KEY_DESC3", "Lighting"},
        {"MACRO_NEW_PREFIX", "Macro "},
        {"MACRO_DELETE_CONFIRM_OF_KEYS", "Keys use this macro. Delete it?"},
        {"EXTRA_MACRO_TOO_LONG", "The macros do not fit."},
        {"EXTRA_PROFILE_SPACE_TIGHT", "Macro names were left out."},
        {"PROFILE_FORMAT_ERROR", "Not a configuration file: %s"},
    });
}

// Records every message and question; answers each question with `answer`.
class RecordingPrompt : public UserPrompt {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text, bool defaultYes) override {
        // defaultYes is only recorded next to the question; it has no influence on the answer
        // returned.
        questions.emplace_back(text, defaultYes);
        return answer;
    }
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, bool>> questions;
    // Read at the time of each question, so a test can change it between two questions.
    bool answer = true;
};

class RecordingSink : public KeyMarkSink {
public:
    // Keeps the last state per control: one marked and then unmarked stays in the map as false,
    // while one never touched has no entry.
    void SetMarked(int controlId, bool marked) override { marks[controlId] = marked; }
    void SetTooltip(int controlId, const std::string& text) override { tooltips[controlId] = text; }
    void RedrawKeyboard() override { ++redraws; }
    // Every call is kept in order, repeats included, so true, true, false gives three entries.
    void SetChangesPending(bool pending) override { pendingCalls.push_back(pending); }

    std::map<int, bool> marks;
    std::map<int, std::string> tooltips;
    int redraws = 0;
    std::vector<bool> pendingCalls;
};

}  // namespace tessel::test
