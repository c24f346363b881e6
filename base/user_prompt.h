// How the core speaks to the user: message boxes and yes/no questions. The GUI implements it with dialogs,
// tesselctl with standard error, tests with a recorder. Texts arrive already looked up in the user's language.
#pragma once

#include <string>

namespace tessel {

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // A message with an OK button; returns when the user dismissed it.
    virtual void ShowMessage(const std::string& text) = 0;
    // A Yes/No question; defaultYes picks the button that Enter presses. Returns true for Yes.
    virtual bool AskYesNo(const std::string& text, bool defaultYes) = 0;
};

}  // namespace tessel
