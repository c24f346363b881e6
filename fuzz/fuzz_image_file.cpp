// Loads arbitrary bytes as a configuration image file, checks its header, and works on what was loaded the way
// the program does next: packing its strings and sizing its macro area. A load may hold string bytes of at most
// a small multiple of the input's size; run-fuzzers.sh also gives this target a memory limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "config/configuration_set.h"
#include "config/image_file.h"
#include "config/macro_area.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (size >= tessel::kImageHeaderSize) {
        (void)tessel::ImageHeaderWellFormed(bytes.first<tessel::kImageHeaderSize>(), size);
    }
    tessel::ConfigurationSet set;
    const int loaded = tessel::LoadImageBytes(set, bytes);
    if (!set.image) std::abort();  // a load never leaves the set without an image
    if (loaded == 1) {
        if (set.keyPathTotal > tessel::kMaxStringBytesPerFileByte * size) std::abort();
        if (!tessel::FitsImageHeader(set)) std::abort();
        const auto area =
            tessel::PackKeyPaths(set.image->keyTable, set.keyPaths, static_cast<uint32_t>(set.keyPathTotal));
        if (area.size() != set.keyPathTotal) std::abort();
        const tessel::MacroAreaSize sizes = tessel::MacroAreaSizes(set.macros);
        if (sizes.withNames <= tessel::kMacroAreaMaxSize) {
            std::vector<uint8_t> buffer(sizes.withNames);
            if (!tessel::BuildMacroArea(set.macros, buffer, true)) std::abort();
        }
    }
    return 0;
}
