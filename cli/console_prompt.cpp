/*
 * Writes prompt messages to one stream and remembers having written, so callers can ask whether
 * anything was said.
 */
#include "cli/console_prompt.h"

#include <ostream>

namespace tessel::cli {

// Keeps a reference, so the stream must outlive the prompt.
ConsolePrompt::ConsolePrompt(std::ostream& out) : out_(out) {}

void ConsolePrompt::ShowMessage(const std::string& text) {
    out_ << "tesselctl: " << text << '\n';
    spoke_ = true;
}

bool ConsolePrompt::AskYesNo(const std::string& text, bool defaultYes) {
    out_ << "tesselctl: " << text << (defaultYes ? " (answered Yes)" : " (answered No)") << '\n';
    spoke_ = true;
    return defaultYes;
}

}  // namespace tessel::cli
