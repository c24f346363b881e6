// The request library the program talks to the keyboard through, bound at run time by file name.
#pragma once

#include <optional>
#include <string>

#include "abi/request_table.h"

namespace tessel {

struct LibraryBinding {
    std::optional<RequestLibrary> library;  // set when every export resolved and Init(0) returned more than 0
    std::string error;                      // otherwise one line naming the library and what failed
};

// Which library file to load: the TESSEL_PORTMUX path when given (non-empty), else the simulated keyboard
// beside the program when simulate is set, else the real library beside the program.
std::string SelectRequestLibraryPath(const char* overridePath, bool simulate, const std::string& programDir);

// Loads the library (never unloaded), resolves all twelve exports and calls Init(0).
LibraryBinding BindRequestLibrary(const std::string& path);

// Resolves and initialises a table that is already in memory (tests, in-process libraries).
LibraryBinding BindRequestLibrary(const RequestLibrary& table, const std::string& name);

}  // namespace tessel
