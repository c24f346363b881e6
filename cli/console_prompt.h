// The user prompt of tesselctl: messages go to standard error, one line each; questions are not asked (the tool
// runs unattended) and take their default answer, which is said on standard error.
#pragma once

#include <iosfwd>

#include "base/user_prompt.h"

namespace tessel::cli {

class ConsolePrompt : public UserPrompt {
public:
    explicit ConsolePrompt(std::ostream& out);
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text, bool defaultYes) override;
    // Whether any message was shown (a command that otherwise succeeded still tells the user).
    bool Spoke() const { return spoke_; }

private:
    std::ostream& out_;
    bool spoke_ = false;
};

}  // namespace tessel::cli
