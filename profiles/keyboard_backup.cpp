#include "profiles/keyboard_backup.h"

#include <array>
#include <vector>

#include "config/active_profile.h"
#include "config/image_file.h"
#include "config/macro_area.h"
#include "device/command_set.h"

namespace tessel {

namespace {

// Reads the three key blocks into the image's profile blocks 0..2; block 3 stays zero.
bool ImportKeyBlocks(KeyboardReadContext& context, ConfigImage& image) {
    for (int profile = 0; profile < kProfileCount; ++profile) {
        std::array<uint8_t, kKeyBlockSize> block{};
        if (ReadKeyBlock(context.link, block, profile) != kResultDone) return false;
        ImportKeyBlock(image.Block(profile), block, context.defaultMatrix);
    }
    return true;
}

}  // namespace

int BuildImageFileFromKeyboard(KeyboardReadContext& context, const std::filesystem::path& path) {
    const int active = GetActiveProfile(context.link, context.app);
    if (active < 0 || active > kProfileCount) return 0;

    ConfigSets built;
    ConfigurationSet& set = built.WorkingConfig;
    set.image = NewDefaultImage();
    set.image->keyTable = {};  // every block zero; imported blocks get their G-key identities on import
    if (!ImportKeyBlocks(context, *set.image)) return 0;

    std::vector<uint8_t> area;
    if (ReadMacroAreaFromKeyboard(context.link, area) != kResultDone) return 0;
    ImportMacroArea(set.macros, area, context.texts);

    return SaveImageFile(built, path, true);
}

}  // namespace tessel
