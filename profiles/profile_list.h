// The named profiles the user keeps on the computer: the rows of the profile manager, kept in the settings as
// "PROFILE00" (the number of rows) and "PROFILE01", "PROFILE02", ... (the full path of each row). The profile
// manager writes the list; the manager and the profile menu read it back, so that a profile added in the
// manager is still listed after the program restarts.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings_store.h"

namespace tessel {

// The keyboard's on-board profiles: the list always offers at least one row for each.
inline constexpr int kOnBoardProfileCount = 3;
// The profile menu's commands 9001..9200 give room for this many rows; a longer stored list is cut here.
inline constexpr int kMaxProfileRows = 200;

// The stored rows, in order. A missing or unreadable count, or a count out of range, reads as no rows; a row
// with an empty path ends the list there.
std::vector<std::filesystem::path> ReadProfileList(const SettingsStore& store);
// Stores the rows and their count (the count last, so that a reader never sees a count beyond the rows
// written). False when the store could not be written.
bool WriteProfileList(SettingsStore& store, const std::vector<std::filesystem::path>& rows);

// The rows to show: the stored ones, then the profile cache file for each on-board profile the stored list
// does not reach (all three when nothing is stored). store may be null (no settings: the three cache rows).
std::vector<std::filesystem::path> ProfileRows(const SettingsStore* store, const std::filesystem::path& userFolder);

// The name a person reads for a row of that list: the profile cache file in row 0..2 stands for that on-board
// profile and reads as the language text "PROFILE_1".."PROFILE_3" ("Profile 1"); any other file reads as its
// name without the extension, and a leading "$" (the mark of the program's own files) is left out. The file
// names stay as they are; only what is shown changes. text looks a language key up in the current language.
std::string ProfileRowName(int row, const std::filesystem::path& file, const std::filesystem::path& userFolder,
                           const std::function<std::string(std::string_view)>& text);

}  // namespace tessel
