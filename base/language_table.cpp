#include "base/language_table.h"

#include <array>
#include <cstdio>

#include "base/settings_names.h"

namespace tessel {
namespace {

// By language index: English (United States), Chinese (Simplified), Chinese (Traditional), French (France).
constexpr std::array<uint32_t, kLanguageCount> kLanguageIds = {1033, 2052, 1028, 1036};

struct SystemLanguageRow {
    uint32_t systemId;
    uint32_t becomes;
};

// System languages that read as one of the shipped languages. Consulted only while no language is stored.
constexpr SystemLanguageRow kSystemLanguageTable[] = {
    // Hong Kong writes Traditional and Singapore Simplified Chinese, so each reads the file of its script.
    {3076, 1028},  // Chinese (Hong Kong)
    {4100, 2052},  // Chinese (Singapore)
    // English: United Kingdom, Australia, Canada, New Zealand, Ireland, South Africa, Jamaica, Caribbean,
    // Belize, Trinidad
    {2057, 1033},
    {3081, 1033},
    {4105, 1033},
    {5129, 1033},
    {6153, 1033},
    {7177, 1033},
    {8201, 1033},
    {9225, 1033},
    {10249, 1033},
    {11273, 1033},
    // French: Belgium, Cameroon, Canada, Congo, Côte d'Ivoire, Haiti, Luxembourg, Mali, Monaco, Morocco,
    // Caribbean, Réunion, Senegal, Switzerland, West Indies
    {2060, 1036},
    {11276, 1036},
    {3084, 1036},
    {9228, 1036},
    {12300, 1036},
    {15372, 1036},
    {5132, 1036},
    {13324, 1036},
    {6156, 1036},
    {14348, 1036},
    {58380, 1036},
    {8204, 1036},
    {10252, 1036},
    {4108, 1036},
    {7180, 1036},
};
static_assert(std::size(kSystemLanguageTable) == 27);

}  // namespace

uint32_t LanguageIdOfIndex(int index) {
    if (index < 0 || index >= kLanguageCount) {
        index = 0;
    }
    return kLanguageIds[static_cast<size_t>(index)];
}

int LanguageIndexOfId(uint32_t id) {
    for (size_t i = 0; i < kLanguageIds.size(); ++i) {
        if (kLanguageIds[i] == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string LanguageFileName(uint32_t id) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(id));
    return std::string(names::kLanguageFilePrefix) + hex + std::string(names::kLanguageFileExtension);
}

uint32_t MapSystemLanguage(uint32_t systemLanguageId) {
    for (const SystemLanguageRow& row : kSystemLanguageTable) {
        if (row.systemId == systemLanguageId) {
            return row.becomes;
        }
    }
    return systemLanguageId;
}

}  // namespace tessel
