// Where a backup asked for by name may be written, against the simulated keyboard: only .fwc and .json names,
// never the kernel's folders, a symbolic link or anything but a regular file, and an existing file only when it is
// a configuration file; what is refused is left byte for byte as it was.
#include "profiles/backup_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "config/image_file.h"
#include "profiles/config_json_file.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// The file is read as this program reads a configuration file: an image file, or JSON as export writes it.
bool ReadsAsConfiguration(const fs::path& path) {
    std::string error;
    if (path.extension() == ".json") return ImportConfigurationFile(path, error).has_value();
    const std::optional<std::vector<uint8_t>> bytes = ReadFileWhole(path, 1 << 24, error);
    ConfigurationSet set;
    const bool loaded = bytes && LoadImageBytes(set, *bytes) == 1;
    FreeKeyPaths(set);
    FreeMacros(set);
    FreeImage(set);
    return loaded;
}

struct BackupFixture {
    test::SimLink sim = test::MakeSimLink();
    AppContext app;
    KeyMatrix defaults;
    test::TableTexts texts = test::ConfigTexts();
    test::TempFolder folder;
    const fs::path& dir = folder.Path();

    BackupFixture() {
        app.macroCapacity = sim::kDefaultMacroCapacityUnits * 128u;
        std::lock_guard lock(sim.keyboard.Lock());
        defaults = KeyMatrixFromBytes(sim.keyboard.Memory().defaultMatrix);
    }
    bool Save(const fs::path& path, std::string& error) {
        KeyboardReadContext context{*sim.link, app, defaults, texts};
        return SaveKeyboardBackup(context, path, error);
    }
};

TEST(BackupTarget, OnlyANewOrConfigurationFileWithAConfigurationNameIsWritten) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const fs::path&, const fs::path& dir)> make;  // what stands at the path before
        bool written;
        const char* why;  // a part of the refusal's line
    };
    const auto text = [](const fs::path& p, const fs::path&) { test::WriteText(p, "export PATH=$HOME/bin\n"); };
    const Case cases[] = {
        {"a new .fwc file", "keys.fwc", {}, true, ""},
        {"a new .json file", "keys.json", {}, true, ""},
        {"a name of another kind", ".bashrc", {}, false, "only to a name ending in .fwc or .json"},
        {"a text file named .fwc", "notes.fwc", text, false, "not a configuration file"},
        {"a symbolic link to a text file", "link.fwc",
         [](const fs::path& p, const fs::path& dir) {
             test::WriteText(dir / "target.txt", "keep me\n");
             fs::create_symlink(dir / "target.txt", p);
         },
         false, "symbolic link"},
        {"a folder", "folder.fwc", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }, false,
         "not a regular file"},
        {"a configuration file replaced", "old.fwc",
         [](const fs::path& p, const fs::path&) { ASSERT_EQ(CreateImageFile(p), 1); }, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupFixture f;
        const fs::path path = f.dir / c.file;
        if (c.make) c.make(path, f.dir);
        const std::string before = fs::is_regular_file(path) ? test::ReadText(path) : std::string();
        std::string error;
        EXPECT_EQ(f.Save(path, error), c.written) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        if (!c.written && fs::is_regular_file(path)) {
            EXPECT_EQ(test::ReadText(path), before) << "left as it was";
        }
        if (c.written) {
            EXPECT_TRUE(ReadsAsConfiguration(path)) << "what was written reads back";
        }
        if (fs::exists(f.dir / "target.txt")) {
            EXPECT_EQ(test::ReadText(f.dir / "target.txt"), "keep me\n");
        }
    }
}

TEST(BackupTarget, TheKernelsFoldersHoldNoConfigurationFiles) {
    EXPECT_NE(SystemPathRefusal("/proc/self/keys.fwc").find("/proc"), std::string::npos);
    EXPECT_NE(SystemPathRefusal("/dev/shm/keys.fwc").find("/dev"), std::string::npos);
    EXPECT_NE(SystemPathRefusal("/tmp/../sys/keys.fwc").find("/sys"), std::string::npos) << "as the path resolves";
    EXPECT_EQ(SystemPathRefusal("/sysconfig/keys.fwc"), "");
    EXPECT_NE(BackupTargetRefusal("/dev/null.fwc"), "");
}

}  // namespace
}  // namespace tessel
