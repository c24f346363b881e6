// The profile manager's rows kept in the settings: written, read back after a restart, and what a damaged or
// partial list reads as.
#include "profiles/profile_list.h"

#include <gtest/gtest.h>

#include "base/memory_settings_store.h"
#include "profiles/profile_cache.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// PROFILE00 holds the count and the rows start at PROFILE01, so the third path is found under
// PROFILE03. Four rows are already more than the three that ProfileRows fills up to, so it adds
// nothing.
TEST(ProfileList, RowsWrittenAreReadBackInOrder) {
    MemorySettingsStore store;
    const std::vector<fs::path> rows = {"/home/u/a.fwc", "/home/u/b.fwc", "/media/usb/c d.fwc", "/home/u/e.fwc"};
    ASSERT_TRUE(WriteProfileList(store, rows));
    EXPECT_EQ(GetProfileString(store, "PROFILE00"), "4");
    EXPECT_EQ(GetProfileString(store, "PROFILE03"), "/media/usb/c d.fwc");
    EXPECT_EQ(ReadProfileList(store), rows);
    EXPECT_EQ(ProfileRows(&store, "/home/u/.local/share/Morvane"), rows);
}

TEST(ProfileList, ShortOrMissingListIsFilledWithTheCacheFile) {
    const fs::path folder = "/home/u/.local/share/Morvane";
    const fs::path cache = GetProfileCachePath(folder, 0);
    // Without a store all three rows are the cache file; with one stored row, that row stays first
    // and two are filled in.
    EXPECT_EQ(ProfileRows(nullptr, folder), (std::vector<fs::path>{cache, cache, cache}));
    MemorySettingsStore store;
    ASSERT_TRUE(WriteProfileList(store, {"/home/u/a.fwc"}));
    EXPECT_EQ(ProfileRows(&store, folder), (std::vector<fs::path>{"/home/u/a.fwc", cache, cache}));
}

TEST(ProfileList, DamagedCountsReadAsNoRowsOrAreCut) {
    struct Case {
        const char* name;
        const char* count;
        std::size_t rows;
    };
    // The count must be a whole number from start to end, so "2x" gives no rows although two are
    // stored. A count that is too high is cut to the rows present: 3 and 100000 both give 2.
    const Case cases[] = {
        {"not a number", "many", 0}, {"negative", "-2", 0},
        {"trailing text", "2x", 0},  {"empty", "", 0},
        {"beyond the rows", "3", 2}, {"beyond the menu", "100000", 2},
    };
    for (const Case& c : cases) {
        // A new store for each case, so no count carries over from the one before.
        MemorySettingsStore store;
        WriteProfileString(store, "PROFILE01", "/a.fwc");
        WriteProfileString(store, "PROFILE02", "/b.fwc");
        WriteProfileString(store, "PROFILE00", c.count);
        EXPECT_EQ(ReadProfileList(store).size(), c.rows) << c.name;
    }
}

TEST(ProfileList, UnwritableStoreIsReported) {
    MemorySettingsStore store;
    store.SetAvailable(false);
    EXPECT_FALSE(WriteProfileList(store, {"/a.fwc"}));
    EXPECT_TRUE(ReadProfileList(store).empty());
}

TEST(ProfileList, RowsAreNamedForPeopleAndTheCacheFileByItsProfile) {
    const fs::path folder = "/home/u/.local/share/Morvane";
    const fs::path cache = GetProfileCachePath(folder, 0);
    // Wraps the key in angle brackets, so the expected text shows which key was looked up.
    const auto text = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    struct Case {
        const char* name;
        int row;
        fs::path file;
        std::string shown;
    };
    // Only this folder's cache file in rows 0 to 2 gets a profile's name, with the number one
    // above the row: row 2 gives PROFILE_3. Other files show their name without folder, extension
    // or leading $.
    const Case cases[] = {
        {"cache file in row 0", 0, cache, "<PROFILE_1>"},
        {"cache file in row 2", 2, cache, "<PROFILE_3>"},
        {"a kept profile file", 0, "/home/u/Gaming.fwc", "Gaming"},
        {"cache file past the on-board rows", 3, cache, "Profile0"},
        {"a cache file of another folder", 1, "/elsewhere/$Profile0", "Profile0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProfileRowName(c.row, c.file, folder, text), c.shown) << c.name;
}

}  // namespace
}  // namespace tessel
