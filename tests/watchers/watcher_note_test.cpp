/*
 * Checks how a watcher's status becomes the note shown to the user: the problem selects a text
 * key, and the status's third value fills the %s of that text.
 */
#include "watchers/watcher_note.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tessel {
namespace {

class Texts : public TextSource {
public:
    std::string Lookup(TextSection, std::string_view key) const override {
        const auto found = texts_.find(std::string(key));
        // A missing key gives "#Error" instead of an empty text, so a wrong key cannot pass for
        // the empty note of a watcher without a problem.
        return found == texts_.end() ? "#Error" : found->second;
    }
    std::map<std::string, std::string> texts_{
        {"WATCHER_EXTENSION_DISABLED", "Turn on the GNOME Shell extension: gnome-extensions enable %s"},
        {"WATCHER_XWAYLAND_ONLY", "Only XWayland programs are seen."},
    };
};

TEST(WatcherNote, NamesWhatTheUserMustDoWithTheExtensionsUuid) {
    const Texts texts;
    EXPECT_EQ(WatcherNote({"gnome", WatcherProblem::ExtensionDisabled, "tessel-focus-legacy@example.org"}, texts),
              "Turn on the GNOME Shell extension: gnome-extensions enable tessel-focus-legacy@example.org");
    EXPECT_EQ(WatcherNote({"x11", WatcherProblem::XWaylandOnly, ""}, texts), "Only XWayland programs are seen.");
    EXPECT_EQ(WatcherNote({"wlroots", WatcherProblem::None, ""}, texts), "");
}

TEST(WatcherNote, EveryProblemHasAKeyOfItsOwn) {
    std::map<std::string, int> keys;
    // Walks the enum by number, so the first and last problem named here must stay its ends; None
    // is left out.
    for (int problem = static_cast<int>(WatcherProblem::NoDisplay);
         problem <= static_cast<int>(WatcherProblem::ExtensionFailed); ++problem) {
        const std::string key = WatcherNoteKey(static_cast<WatcherProblem>(problem));
        EXPECT_TRUE(key.starts_with("WATCHER_")) << problem;
        // emplace refuses a key already present, so two problems sharing one fail here.
        EXPECT_TRUE(keys.emplace(key, problem).second) << key;
    }
}

}  // namespace
}  // namespace tessel
