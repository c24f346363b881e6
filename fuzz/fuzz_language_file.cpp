// Feeds arbitrary bytes as a language file to the text lookups of each section. A key the file lists must be
// found, a key it lacks must read as the missing-text mark, and no text may span lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "base/language_table.h"
#include "base/language_text.h"
#include "base/settings_names.h"
#include "fuzz/scratch_file.h"

namespace {

using tessel::TextSection;
using tessel::fuzz::Check;

constexpr int kEnglishIndex = 0;
constexpr std::size_t kMaxKeysLooked = 32;  // lookups per section; each one reads the whole file again
constexpr const char* kAbsentKey = "TESSEL_FUZZ_ABSENT_KEY";
// Two defaults: a key is missing only when a read gives back both, as no value can equal both.
constexpr const char* kAbsentMark = "\x01";
constexpr const char* kOtherAbsentMark = "\x02";

struct Section {
    TextSection section;
    const char* name;
};
constexpr Section kSections[] = {
    {TextSection::Text, "TEXT"}, {TextSection::Light, "LIGHT"}, {TextSection::Mode, "MODE"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path =
        tessel::fuzz::WriteScratchFile(tessel::LanguageFileName(tessel::LanguageIdOfIndex(kEnglishIndex)), data, size);
    const auto& folder = tessel::fuzz::ScratchFolder();
    for (const Section& s : kSections) {
        const std::vector<std::string> keys = tessel::ReadIniKeys(path, s.name);
        for (std::size_t i = 0; i < keys.size() && i < kMaxKeysLooked; ++i) {
            const std::string text = tessel::LoadLangSection(folder, s.section, keys[i], kEnglishIndex);
            Check(text.find('\n') == std::string::npos);
            // Listing and lookup agree: a listed key is never read as missing.
            Check(keys[i].empty() || tessel::ReadIniString(path, s.name, keys[i], kAbsentMark) != kAbsentMark ||
                  tessel::ReadIniString(path, s.name, keys[i], kOtherAbsentMark) != kOtherAbsentMark);
        }
        if (tessel::ReadIniString(path, s.name, kAbsentKey, kAbsentMark) == kAbsentMark) {
            Check(tessel::LoadLangSection(folder, s.section, kAbsentKey, kEnglishIndex) == tessel::names::kMissingText);
        }
    }
    return 0;
}
