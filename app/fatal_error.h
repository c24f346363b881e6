// How the program ends when a start-up step it cannot do without fails: one line on standard error naming
// what failed, the same line in a message box for a user who started it from the desktop, exit code 1.
#pragma once

#include <string>

namespace tessel {

// The exit code of a failed start.
constexpr int kExitStartupFailed = 1;

// Prints "tessel: <line>" to standard error and, when a Qt application exists and the environment variable
// TESSEL_NO_ERROR_DIALOG is not set, shows the line in a message box.
void ReportFailureLine(const std::string& line);

// ReportFailureLine, then returns kExitStartupFailed.
int ReportStartupFailure(const std::string& line);

}  // namespace tessel
