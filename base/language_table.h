// The interface languages the program ships, and how a system language maps to one of them.
#pragma once

#include <cstdint>
#include <string>

namespace tessel {

inline constexpr int kLanguageCount = 4;
inline constexpr uint32_t kEnglishLanguageId = 1033;  // index 0, also the fallback

// The language id of index 0..3 (1033, 2052, 1028, 1036); an index outside 0..3 counts as 0.
uint32_t LanguageIdOfIndex(int index);
// The index of a supported language id; -1 when id is not one of the four.
int LanguageIndexOfId(uint32_t id);
// "Lang" + the id in four upper-case hex digits + ".ini", e.g. "Lang040C.ini".
std::string LanguageFileName(uint32_t id);
// The supported language that stands for a system language id, by the system-language table; the id itself
// when the table has no row for it.
uint32_t MapSystemLanguage(uint32_t systemLanguageId);

}  // namespace tessel
