// Feeds arbitrary bytes as a skin layout file to the layout reader and the rectangle parser, as a window reads
// its layout: every key of every section the file names, read through the layout reader and parsed.
// A value is never longer than the reader's buffer, and a parsed rectangle written back as "x,y,w,h" parses to
// itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/cini_file.h"
#include "base/ini_file.h"
#include "base/skin_rect.h"
#include "fuzz/scratch_file.h"

namespace {

using tessel::fuzz::Check;

constexpr std::size_t kMaxSections = 8;
constexpr std::size_t kMaxKeysRead = 32;  // per section; each read loads the whole file again

// The section names the text has headers for, "[NAME]" at the start of a line.
std::vector<std::string> SectionNames(std::string_view text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < text.size() && names.size() < kMaxSections) {
        const std::size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end == std::string_view::npos ? text.npos : end - at);
        const std::size_t close = line.find(']');
        if (line.size() > 2 && line.front() == '[' && close != std::string_view::npos && close > 1) {
            names.emplace_back(line.substr(1, close - 1));
        }
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return names;
}

void CheckRoundTrip(const tessel::SkinRect& r) {
    const std::string text =
        std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
    Check(tessel::ParseSkinRect(text) == r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip(tessel::ParseSkinRect(text));

    const std::string path = tessel::fuzz::WriteScratchFile("Layout.ini", data, size);
    const tessel::CIniFile layout(path);
    for (const std::string& section : SectionNames(text)) {
        const std::vector<std::string> keys = tessel::ReadIniKeys(path, section);
        for (std::size_t i = 0; i < keys.size() && i < kMaxKeysRead; ++i) {
            const std::optional<std::string> value = layout.GetString(section, keys[i], tessel::kSkinRectDefault);
            Check(!value || value->size() < tessel::CIniFile::kValueBuffer);
            CheckRoundTrip(tessel::ParseSkinRect(value.value_or(tessel::kSkinRectDefault)));
        }
    }
    return 0;
}
