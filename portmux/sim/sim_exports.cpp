// The C exports of libportmux-sim.so: the simulated keyboard behind the request-library interface, remembering
// its memory across runs in a state file.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>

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

// TESSEL_SIM_UNPLUGGED set to anything but "" or "0": the simulated keyboard starts unplugged, as when the
// program is started without a keyboard.
bool StartsUnplugged() {
    const char* value = std::getenv("TESSEL_SIM_UNPLUGGED");
    return value != nullptr && value[0] != '\0' && std::string_view(value) != "0";
}

// TESSEL_SIM_PLUG_FILE set to a path: while the library runs, the keyboard is plugged in exactly while that file
// exists (looked at every 50 ms), so that a process test can unplug and re-plug the keyboard of a running
// program. The watching thread ends with the process's static objects, before the keyboard they hold.
void WatchPlugFile() {
    const char* value = std::getenv("TESSEL_SIM_PLUG_FILE");
    if (value == nullptr || value[0] == '\0') return;
    static std::jthread watcher([file = std::filesystem::path(value)](std::stop_token stop) {
        bool plugged = !StartsUnplugged();
        while (!stop.stop_requested()) {
            std::error_code error;
            const bool present = std::filesystem::exists(file, error);
            if (present != plugged) {
                plugged = present;
                tessel::sim::SimPortmux::Instance().SetPlugged(present);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

// The library's functions: those of the process-wide simulated keyboard, except that the first Init also
// gives it its state file (in-process tests use the keyboard without one) and its plugged state.
struct SimLibrary : tessel::sim::SimPortmux {
    static int Init(int flags) {
        static std::once_flag once;
        std::call_once(once, [] {
            const std::string path = StateFilePath();
            if (!path.empty()) Instance().UseStateFile(path);
            if (StartsUnplugged()) Instance().SetPlugged(false);
            WatchPlugFile();
        });
        return SimPortmux::Init(flags);
    }
};

}  // namespace

#define TESSEL_PORTMUX_IMPL SimLibrary
TESSEL_PORTMUX_FUNCTIONS(TESSEL_PORTMUX_EXPORT_FORWARD)
