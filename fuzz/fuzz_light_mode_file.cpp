// Feeds arbitrary bytes to the light-mode value parsers and, as a whole file, through the INI reader to every
// light-mode read. Values must always parse to colours within 0x00FFFFFF, flags of 0 or 1 and modes 0..3.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "profiles/light_mode_file.h"
#include "profiles/light_mode_values.h"

namespace {

// Aborts through a plain call, not assert, so the checks also hold in builds that define NDEBUG.
void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckKeyColour(const tessel::KeyColour& key) {
    Check(key.colour <= 0x00FFFFFFu);
    Check(key.flag == 0 || key.flag == 1);
}

// Builds the paths once, on the first input, and hands the same object to every later one. The
// process id in the folder name keeps fuzz processes running side by side from overwriting each
// other's files.
const tessel::UserColourFiles& Files() {
    static const tessel::UserColourFiles files = [] {
        const auto folder = std::filesystem::temp_directory_path() / ("tessel-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return tessel::UserColourFiles{folder, folder / "wskb.ini", folder / "UserDengColor_",
                                       folder / "UserDengColor_3.userd"};
    }();
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CheckKeyColour(tessel::ParseKeyColourValue(text));
    // The fallback is itself within 24 bits, so the bound must hold whether the text parses or the
    // fallback comes back.
    Check(tessel::ParseColourValue(text, 0x00123456u) <= 0x00FFFFFFu);
    const int mode = tessel::ParseModeValue(text);
    Check(mode >= 0 && mode < tessel::kUserModeCount);
    // No property is checked on the number; the call only has to return without a fault.
    tessel::ParseNumberValue(text, 0);

    const tessel::UserColourFiles& files = Files();
    {
        // The block ends the stream's life, which flushes and closes the file before the reads
        // below open it. Truncating drops what is left of a longer earlier input.
        std::ofstream out(tessel::LightModeFile(files, 0), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const int present = tessel::ReadPresentMode(files, 0);
    Check(present >= 0 && present < tessel::kUserModeCount);
    for (int m = 0; m < tessel::kUserModeCount; ++m) {
        const tessel::ModeTools tools = tessel::ReadModeTools(files, 0, m);
        Check(tools.baseColour <= 0x00FFFFFFu && tools.userColour <= 0x00FFFFFFu);
        tessel::ReadModeName(files, 0, m);
        for (int led : {0, 61, 105}) {
            CheckKeyColour(tessel::ReadKeyColour(files, 0, m, led));
        }
    }
    return 0;
}
