// The windows and the program never exchange reports with the keyboard themselves: every exchange is a request to
// the keyboard model, which runs it on its worker. The functions of the floors below that exchange reports are
// listed here, and no file of ui/ or app/ may call one of them, nor name the device link they all take.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessel::test {

// The free functions of config/, profiles/ and lighting/ that exchange reports with the keyboard. (Every method of
// the lighting model that exchanges reports takes the device link, which the windows cannot name.)
const std::vector<std::string>& ExchangingFunctions();

// Every line of a .h or .cpp under ui/ and app/ that calls an exchanging function or names the device link:
// "file:line: text (why)".
std::vector<std::string> ExchangeViolations(const std::filesystem::path& repoRoot);

}  // namespace tessel::test
