// tesselctl openrgb on|off|status: the running program's OpenRGB SDK server, switched through the program's
// bus interface when it runs (it starts or stops listening at once), else on the settings file (the program
// listens at its next start).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/commands.h"

namespace tessel::cli {

struct OpenRgbState {
    bool on = false;
    uint32_t port = 0;
};

// Through the running program: "on" and "off" switch the server, then (and for "status") its state is read.
// Nothing, with nothing printed, when no program owns the bus name; a failure has printed one line and gives
// a state whose port is 0.
std::optional<OpenRgbState> OpenRgbThroughProgram(CommandEnv& env, const std::string& action);

}  // namespace tessel::cli
