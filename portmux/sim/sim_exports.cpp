// The C exports of libportmux-sim.so: the simulated keyboard behind the request-library interface, remembering
// its memory across runs in a state file.
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "abi/portmux_functions.h"
#include "portmux/sim/sim_portmux.h"

namespace {

// TESSEL_SIM_STATE, else $XDG_STATE_HOME/tessel/sim-keyboard.state, else ~/.local/state/tessel/sim-keyboard.state.
std::string StateFilePath() {
    if (const char* path = std::getenv("TESSEL_SIM_STATE"); path != nullptr && path[0] != '\0') return path;
    std::filesystem::path base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".local" / "state";
    } else {
        return {};
    }
    return (base / "tessel" / "sim-keyboard.state").string();
}

// The library's functions: those of the process-wide simulated keyboard, except that the first Init also
// gives it its state file (in-process tests use the keyboard without one).
struct SimLibrary : tessel::sim::SimPortmux {
    static int Init(int flags) {
        static std::once_flag once;
        std::call_once(once, [] {
            const std::string path = StateFilePath();
            if (!path.empty()) Instance().UseStateFile(path);
        });
        return SimPortmux::Init(flags);
    }
};

}  // namespace

#define TESSEL_PORTMUX_IMPL SimLibrary
TESSEL_PORTMUX_FUNCTIONS(TESSEL_PORTMUX_EXPORT_FORWARD)
