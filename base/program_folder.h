// Where the running program lies: the installation data (skins, language files, request libraries) is beside it.
#pragma once

#include <string>

namespace tessel {

// The folder of the running executable; "." when it cannot be found out.
std::string ProgramDirectory();

// The file name of the running executable; "tessel" when it cannot be found out.
std::string ExecutableName();

}  // namespace tessel
