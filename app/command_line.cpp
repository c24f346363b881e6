/*
 * Turns the argument list into independent flags, so order and repetition do not matter.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>

namespace tessel {

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    // Comparing sizes first keeps std::equal inside b; the unsigned char casts matter because
    // std::tolower is undefined for negative values other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (const std::string& arg : arguments) {
        if (EqualsIgnoringCase(arg, "/Kill")) {
            line.kill = true;
        } else if (EqualsIgnoringCase(arg, "/Start")) {
            // "/START" matches here, while "--Simulate" below would be ignored.
            line.start = true;
        } else if (arg == "--simulate") {
            line.simulate = true;
        }
    }
    return line;
}

}  // namespace tessel
