/*
 * Shows or switches the OpenRGB server, first through the running program and, if that gives no
 * answer, on the settings file. Either way ends in the same state line, with a note added when the
 * program is not running.
 */
#include "cli/openrgb_command.h"

#include <ostream>

#include "openrgb/sdk_server_settings.h"

namespace tessel::cli {

namespace {

constexpr const char* kLoopback = "127.0.0.1";

void PrintState(CommandEnv& env, const OpenRgbState& state, bool running) {
    env.out << "OpenRGB server: " << (state.on ? "on" : "off") << ", " << kLoopback << ':' << state.port;
    if (!running) env.out << " (Tessel is not running; the setting takes effect when it starts)";
    env.out << '\n';
}

}  // namespace

#ifndef TESSEL_CLI_BUS
// Without bus support the answer is the same as when no program runs, so RunOpenRgb goes on to the
// settings file.
std::optional<OpenRgbState> OpenRgbThroughProgram(CommandEnv&, const std::string&) { return std::nullopt; }
#endif

int RunOpenRgb(CommandEnv& env) {
    const std::string action = env.options.arguments.empty() ? "status" : env.options.arguments.front();
    if (env.useBus && !env.options.direct) {
        if (const std::optional<OpenRgbState> state = OpenRgbThroughProgram(env, action)) {
            // Port 0 marks a failure that has already printed its line, so nothing more is said.
            if (state->port == 0) return kExitFailed;
            PrintState(env, *state, true);
            return kExitDone;
        }
    }
    if (env.settings == nullptr) {
        env.err << "tesselctl: there is no settings file to keep the OpenRGB server's setting in.\n";
        return kExitFailed;
    }
    // "status" skips the write; apart from it, just "on" enables the server.
    if (action != "status" && !openrgb::WriteServerEnabled(*env.settings, action == "on")) {
        env.err << "tesselctl: the settings file could not be written.\n";
        return kExitFailed;
    }
    // The state is read back from the store, so the line shows what is kept there, including the
    // port.
    const openrgb::ServerSettings stored = openrgb::ReadServerSettings(*env.settings);
    PrintState(env, {stored.enabled, stored.port}, false);
    return kExitDone;
}

}  // namespace tessel::cli
