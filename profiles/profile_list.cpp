/*
 * Keeps the profile rows as numbered settings entries and turns them into what a list shows. Entry
 * 0 holds the count and row n sits in entry n + 1, so reading starts from the count and writing
 * ends with it. ProfileRows fills a short list up with cache paths, and ProfileRowName later
 * recognises those same paths by comparing them with GetProfileCachePath.
 */
#include "profiles/profile_list.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "profiles/profile_cache.h"

namespace tessel {

namespace {

// The first character of the files the program names itself ("$Profile0").
constexpr char kProgramFileMark = '$';

// The stored row count, or 0 when it is not a decimal number within 0..kMaxProfileRows.
int StoredRowCount(const SettingsStore& store) {
    const std::string text = GetProfileString(store, ProfileEntryName(0), "0");
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // The whole text must be digits: "12" gives 12, while "12x", " 12", "-1" and a number too big
    // for int give 0. A count that is merely too high is cut instead, so "500" gives 200.
    if (error != std::errc() || end != text.data() + text.size() || count < 0) return 0;
    return std::min(count, kMaxProfileRows);
}

}  // namespace

std::vector<std::filesystem::path> ReadProfileList(const SettingsStore& store) {
    std::vector<std::filesystem::path> rows;
    const int count = StoredRowCount(store);
    for (int row = 0; row < count; ++row) {
        const std::string path = GetProfileString(store, ProfileEntryName(row + 1), "");
        // With a count of 3 and an empty second path, only the first row comes back.
        if (path.empty()) break;
        rows.emplace_back(path);
    }
    return rows;
}

bool WriteProfileList(SettingsStore& store, const std::vector<std::filesystem::path>& rows) {
    const int count = std::min(static_cast<int>(rows.size()), kMaxProfileRows);
    bool written = true;
    for (int row = 0; row < count; ++row)
        written = WriteProfileString(store, ProfileEntryName(row + 1), rows[row].string()) && written;
    // The count is written even after a row failed, because its call stands left of &&; the result
    // is still false.
    return WriteProfileNumber(store, ProfileEntryName(0), count) && written;
}

std::vector<std::filesystem::path> ProfileRows(const SettingsStore* store, const std::filesystem::path& userFolder) {
    std::vector<std::filesystem::path> rows;
    if (store != nullptr) rows = ReadProfileList(*store);
    // One stored row gets cache paths added for profiles 1 and 2; three or more stored rows get
    // none.
    for (int profile = static_cast<int>(rows.size()); profile < kOnBoardProfileCount; ++profile)
        rows.push_back(GetProfileCachePath(userFolder, profile));
    return rows;
}

std::string ProfileRowName(int row, const std::filesystem::path& file, const std::filesystem::path& userFolder,
                           const std::function<std::string(std::string_view)>& text) {
    // The cache path is the same for every index, so it is the row that picks the text: row 1
    // reads "PROFILE_2". An empty text function would throw when called, hence the last test.
    if (row >= 0 && row < kOnBoardProfileCount && file == GetProfileCachePath(userFolder, row) && text)
        return text("PROFILE_" + std::to_string(row + 1));
    std::string name = file.stem().string();
    if (name.starts_with(kProgramFileMark)) name.erase(0, 1);
    return name;
}

}  // namespace tessel
