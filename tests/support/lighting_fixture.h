// A simulated keyboard at its factory state, a fresh per-user folder for the light-mode files, and the helpers
// the lighting tests share to look at what the keyboard received.
#pragma once

#include <mutex>
#include <vector>

#include "profiles/user_colour_files.h"
#include "tests/support/lighting_changes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace tessel::test {

struct LightingFixture {
    TempFolder folder;
    UserColourFiles files{folder.Path() / "Morvane", folder.Path() / "Morvane" / "wskb.ini",
                          folder.Path() / "Morvane" / "UserDengColor_", folder.Path() / "UserDengColor_3.userd"};
    SimLink sim = MakeSimLink();

    // The per-user folder exists, as start-up makes it; there is no template, so every light-mode value reads as
    // its default.
    LightingFixture() { EnsureUserDataFolder(files); }

    // Forgets the reports received so far.
    void ClearReceived() {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Received().clear();
    }
    std::vector<WrittenBytes> Writes() {
        std::lock_guard lock(sim.keyboard.Lock());
        return LightingWritesOf(sim.keyboard.Received());
    }
    // Runs f on the keyboard's memory under its lock.
    template <typename F>
    void WithMemory(F f) {
        std::lock_guard lock(sim.keyboard.Lock());
        f(sim.keyboard.Memory());
    }
};

}  // namespace tessel::test
