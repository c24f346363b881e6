// tesselctl's reader of configuration JSON on any text: it refuses with one line, or gives a well-formed image file
// that export turns back into JSON giving the very same bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/config_json.h"
#include "config/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ImportConfiguration(text, bytes, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (bytes.size() < kImageSize ||
        !ImageHeaderWellFormed(std::span<const uint8_t, kImageHeaderSize>(bytes.data(), kImageHeaderSize),
                               bytes.size())) {
        std::abort();
    }
    std::string json;
    if (!ExportConfiguration(bytes, json, error)) std::abort();
    std::vector<uint8_t> again;
    if (!ImportConfiguration(json, again, error) || again != bytes) std::abort();
    return 0;
}
