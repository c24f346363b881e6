// The user prompt of work the session-bus interface started: nobody sits at a dialog, so messages are kept for
// the caller's reply and every question is answered No (nothing is done that the user was not asked about).
#pragma once

#include <string>
#include <vector>

#include "base/user_prompt.h"

namespace tessel {

class CollectingPrompt : public UserPrompt {
public:
    void ShowMessage(const std::string& text) override { Add(text); }
    bool AskYesNo(const std::string& text, bool) override {
        Add(text);
        return false;
    }
    // Every message, one per line, in the order shown.
    const std::string& Messages() const { return messages_; }
    // The same, one entry each.
    const std::vector<std::string>& List() const { return list_; }

private:
    void Add(const std::string& text) {
        if (!messages_.empty()) messages_ += '\n';
        messages_ += text;
        list_.push_back(text);
    }
    std::string messages_;
    std::vector<std::string> list_;
};

}  // namespace tessel
