#include "cli/keyboard_access.h"

namespace tessel::cli {

#ifndef TESSEL_CLI_BUS
// Built without QtDBus: there is no running program to ask.
std::unique_ptr<KeyboardAccess> OpenBusKeyboard(CommandEnv&) { return nullptr; }
std::shared_ptr<void> PrepareBus(int&, char**) { return nullptr; }
#endif

std::unique_ptr<KeyboardAccess> OpenKeyboardAccess(CommandEnv& env) {
    if (env.useBus && !env.options.direct) {
        if (auto program = OpenBusKeyboard(env)) return program;
    }
    return OpenDirectKeyboard(env);
}

}  // namespace tessel::cli
