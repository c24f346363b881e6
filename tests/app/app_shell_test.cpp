/*
 * Checks four separate helpers around the program's start: reading the command line, building
 * paths, creating named events and recognising web addresses. Most cases only compare returned
 * values. Two touch the system: one creates the per-user folder below a temporary one, the other
 * opens the events as POSIX semaphores, whose names other processes can see too.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>

#include "app/command_line.h"
#include "app/named_events.h"
#include "base/app_paths.h"
#include "tests/support/temp_folder.h"
#include "ui/framework/web_links.h"

namespace tessel {
namespace {

TEST(CommandLine, KillAndStartInAnyLetterCaseAndOtherArgumentsIgnored) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool kill, start, simulate;
    };
    const Case cases[] = {
        {"no arguments", {}, false, false, false},
        {"kill", {"/Kill"}, true, false, false},
        {"kill in mixed letter case", {"/kILL"}, true, false, false},
        {"start in capitals, simulated", {"/START", "--simulate"}, false, true, true},
        {"start and kill together", {"/start", "/kill"}, true, true, false},
        {"near misses are ignored", {"/Killer", "Kill", "-kill", "/Star", "--SIMULATE"}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slash words match in any letter case but only as a whole, so "/Killer" and "/Star"
        // set nothing. "--simulate" must be in lower case.
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.kill, c.kill);
        EXPECT_EQ(line.start, c.start);
        EXPECT_EQ(line.simulate, c.simulate);
    }
}

TEST(AppPaths, FixedPathsLieBesideTheProgram) {
    const FixedPaths p = BuildFixedPaths("/opt/tessel", "tessel");
    EXPECT_EQ(p.helpDir, "/opt/tessel/Help");
    EXPECT_EQ(p.mainSkinFile, "/opt/tessel/Skins/Main.ini");
    EXPECT_EQ(p.colourTemplatePrefix, "/opt/tessel/Skins/UserDengColor_");
    EXPECT_EQ(p.compositeSkinDir, "/opt/tessel/Skins");
    EXPECT_EQ(p.updateSkinFile, "/opt/tessel/Skins/UpdateDlg.ini");
    EXPECT_EQ(p.packageDir, "/opt/tessel/Package");
    EXPECT_EQ(p.companionProgram.parent_path(), "/opt/tessel");
    EXPECT_EQ(p.executableName, "tessel");
}

TEST(AppPaths, PerUserFolderFollowsXdgDataHome) {
    EXPECT_EQ(BuildPerUserPaths("/data", "/home/u").folder, "/data/Morvane");
    // The XDG rules allow only absolute paths in the variable, so a relative one counts as unset
    // and the home folder is used.
    EXPECT_EQ(BuildPerUserPaths("relative", "/home/u").folder, "/home/u/.local/share/Morvane");
    EXPECT_EQ(BuildPerUserPaths(nullptr, "/home/u").settingsFile, "/home/u/.local/share/Morvane/wskb.ini");
    EXPECT_EQ(BuildPerUserPaths(nullptr, "/home/u").colourPrefix, "/home/u/.local/share/Morvane/UserDengColor_");
    // With neither variable there is no place to build on, and the empty folder tells the caller
    // so.
    EXPECT_TRUE(BuildPerUserPaths(nullptr, nullptr).folder.empty());

    test::TempFolder dir;
    const PerUserPaths p = BuildPerUserPaths(dir.Path().c_str(), nullptr);
    bool created = false;
    ASSERT_TRUE(EnsurePerUserFolder(p, &created));
    EXPECT_TRUE(created);
    // The temporary folder exists but the one below it does not, so the first call creates it. The
    // second still succeeds and reports that it created nothing.
    ASSERT_TRUE(EnsurePerUserFolder(p, &created));
    EXPECT_FALSE(created);
}

TEST(NamedEvents, TwoHundredAndEightEventsNamedByNumberAndRemovedAtClose) {
    // Numbers are padded to two digits, not three: 1 gives "01" and 208 stays as it is.
    EXPECT_EQ(NamedEventName(1), "Tessel_Event_Main_01");
    EXPECT_EQ(NamedEventName(208), "Tessel_Event_Main_208");
    {
        NamedEvents events;
        ASSERT_EQ(events.Create(), kNamedEventCount);
        // Created not signalled.
        sem_t* first = sem_open(("/" + NamedEventName(1)).c_str(), 0);
        // Opening without O_CREAT succeeds only for an existing semaphore, so this shows that
        // Create made it under that name.
        ASSERT_NE(first, SEM_FAILED);
        // sem_trywait fails when the count is zero, which is the unsignalled state.
        EXPECT_NE(sem_trywait(first), 0);
        sem_close(first);
        events.Close();
        EXPECT_EQ(events.Count(), 0);
    }
    // The last event is looked up here, so a Close that removed only the first ones would show.
    EXPECT_EQ(sem_open(("/" + NamedEventName(208)).c_str(), 0), SEM_FAILED);
}

TEST(WebAddress, OnlyHttpAndHttpsAddressesWithAHost) {
    EXPECT_TRUE(IsWebAddress("https://example.org"));
    EXPECT_TRUE(IsWebAddress("http://example.org/a?b=c"));
    EXPECT_TRUE(IsWebAddress("HTTPS://EXAMPLE.ORG"));
    for (const char* bad :
         {"", "https://", "http:///etc/passwd", "file:///etc/passwd", "ftp://example.org", "javascript:alert(1)",
          "/usr/bin/xterm", "https://exa mple.org", "https://a\nb", "httpsx://example.org"}) {
        EXPECT_FALSE(IsWebAddress(bad)) << bad;
    }
}

}  // namespace
}  // namespace tessel
