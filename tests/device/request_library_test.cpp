/*
 * Checks how the request library is chosen and bound: the choice of path, the message for each way
 * binding can fail, and a successful bind of the simulated library. Binding takes either a path or
 * a ready table of function pointers, and returns a library or a one-line error.
 */
#include "device/request_library.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "portmux/sim/sim_portmux.h"

namespace tessel {
namespace {

// A non-empty override wins even when simulation is asked for. An empty and a null override both
// count as none, and the simulate flag then decides between the two names in the given folder.
TEST(SelectRequestLibraryPath, OverrideThenSimulateThenReal) {
    EXPECT_EQ(SelectRequestLibraryPath("/opt/x/libmine.so", true, "/usr/lib/tessel"), "/opt/x/libmine.so");
    EXPECT_EQ(SelectRequestLibraryPath("", true, "/usr/lib/tessel"), "/usr/lib/tessel/libportmux-sim.so");
    EXPECT_EQ(SelectRequestLibraryPath(nullptr, true, "/usr/lib/tessel"), "/usr/lib/tessel/libportmux-sim.so");
    EXPECT_EQ(SelectRequestLibraryPath(nullptr, false, "/usr/lib/tessel"), "/usr/lib/tessel/libportmux.so");
}

TEST(BindRequestLibrary, FailuresNameTheLibraryAndWhatFailed) {
    struct Case {
        std::string path;
        std::string mentions;
    };
    const std::string dir = TESSEL_TEST_LIB_DIR;
    // Each entry gets one step further than the one before: the file cannot be loaded, it loads
    // but lacks an export, it has its exports but Init returns 0.
    const Case cases[] = {
        {dir + "/libdoes_not_exist.so", "Cannot load the request library"},
        {dir + "/libportmux_lacks_export.so", "lacks the export RequestStatusSetFeature"},
        {dir + "/libportmux_init_fails.so", "failed to start (Init returned 0)"},
    };
    for (const Case& c : cases) {
        const LibraryBinding binding = BindRequestLibrary(c.path);
        EXPECT_FALSE(binding.library.has_value()) << c.path;
        EXPECT_NE(binding.error.find(c.path), std::string::npos) << binding.error;
        EXPECT_NE(binding.error.find(c.mentions), std::string::npos) << binding.error;
        EXPECT_EQ(binding.error.find('\n'), std::string::npos) << "one line: " << binding.error;
    }
}

TEST(BindRequestLibrary, SimulatedKeyboardLibraryBindsAllTwelveExports) {
    // Keep the library's state file out of the user's folders.
    const std::string state = ::testing::TempDir() + "/bind-test-sim.state";
    // Must be set before the bind, because loading and starting the library happen inside it.
    setenv("TESSEL_SIM_STATE", state.c_str(), 1);
    const LibraryBinding binding = BindRequestLibrary(std::string(TESSEL_OUTPUT_DIR) + "/libportmux-sim.so");
    ASSERT_TRUE(binding.library.has_value()) << binding.error;
    EXPECT_NE(binding.library->RequestStatusSetFeature, nullptr);
}

TEST(BindRequestLibrary, InMemoryTableMissingAnExportIsRefused) {
    RequestLibrary table = sim::SimPortmux::InProcessTable();
    // A null pointer in a table stands for a missing export, and the label given with the table
    // takes the place of the path in the message.
    table.Debug = nullptr;
    const LibraryBinding binding = BindRequestLibrary(table, "test table");
    EXPECT_FALSE(binding.library.has_value());
    EXPECT_EQ(binding.error, "The request library test table lacks the export Debug.");
}

}  // namespace
}  // namespace tessel
