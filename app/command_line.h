// The program's command-line switches.
#pragma once

#include <string>
#include <vector>

namespace tessel {

struct CommandLine {
    bool kill = false;      // "/Kill": end the running instance, then this one
    bool start = false;     // "/Start": stay in the tray when the keyboard is found
    bool simulate = false;  // "--simulate": talk to the simulated keyboard library beside the program
};

// Reads the arguments after the program name. "/Kill" and "/Start" are compared without regard to case;
// anything else is ignored.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tessel
