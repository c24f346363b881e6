// Imports arbitrary bytes as the keyboard's macro area, then builds an area from what was imported and imports
// that again: the second import must give the same number of macros with the same step counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "base/text_source.h"
#include "config/macro_area.h"

namespace {

class FixedTexts : public tessel::TextSource {
public:
    std::string Lookup(tessel::TextSection, std::string_view) const override { return "Macro "; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const FixedTexts texts;
    std::vector<tessel::MacroRecord> macros;
    const int count = tessel::ImportMacroArea(macros, std::span<const uint8_t>(data, size), texts);
    if (count < 0 || count > tessel::kMaxMacros || static_cast<std::size_t>(count) != macros.size()) std::abort();

    const tessel::MacroAreaSize sizes = tessel::MacroAreaSizes(macros);
    if (sizes.withNames > tessel::kMacroAreaMaxSize) return 0;
    std::vector<uint8_t> area(sizes.withNames);
    if (!tessel::BuildMacroArea(macros, area, true)) std::abort();
    std::vector<tessel::MacroRecord> again;
    if (tessel::ImportMacroArea(again, area, texts) != count) std::abort();
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (again[i].stepCount != macros[i].stepCount || again[i].playCount != macros[i].playCount) std::abort();
    }
    return 0;
}
