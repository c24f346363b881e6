#include "base/ini_file.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>

#include "base/safe_file_write.h"

// Only the char interface of SimpleIni is used, so no character conversion library is needed. Debian's header
// keeps the template definitions behind SI_IMPLEMENTATION; this file instantiates what it uses.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace tessel {
namespace {

// Larger files are not INI files this program deals with; refusing them keeps a stray file from exhausting
// memory.
constexpr std::uintmax_t kMaxIniFileBytes = 16u * 1024u * 1024u;

// Serialises the read-modify-write of WriteIniString within the process, so that two writers of different keys
// of one file do not lose each other's change.
std::mutex& WriteMutex() {
    static std::mutex mutex;
    return mutex;
}

enum class LoadResult { Loaded, Missing, Failed };

struct LoadedIni {
    LoadResult result = LoadResult::Failed;
    // Kept as multi-key so that, as with the platform's functions, the first of duplicate keys is the one read
    // and written (a write then drops the later duplicates).
    CSimpleIniA ini{/*isUtf8=*/true, /*multiKey=*/true, /*multiLine=*/false};
};

// Reads the whole file, bounded by kMaxIniFileBytes.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string data;
    char buffer[16384];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        data.append(buffer, static_cast<size_t>(in.gcount()));
        if (data.size() > kMaxIniFileBytes) {
            return std::nullopt;
        }
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return data;
}

void Load(const std::string& path, LoadedIni& loaded) {
    loaded.ini.SetQuotes(true);   // "value" reads as value, and a value with outer blanks is written quoted
    loaded.ini.SetSpaces(false);  // key=value, as the platform writes it
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        loaded.result = error ? LoadResult::Failed : LoadResult::Missing;
        return;
    }
    std::optional<std::string> data = ReadWholeFile(path);
    if (!data || loaded.ini.LoadData(*data) < 0) {
        loaded.result = LoadResult::Failed;
        return;
    }
    loaded.result = LoadResult::Loaded;
}

bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Names that a lookup can match: non-empty and free of NUL.
bool IsLookupName(std::string_view name) { return !name.empty() && !HasNul(name); }

bool IsStorableSection(std::string_view section) {
    return IsLookupName(section) && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool IsStorableKey(std::string_view key) {
    if (!IsLookupName(key) || HasLineBreak(key) || key.find('=') != std::string_view::npos) {
        return false;
    }
    // A line starting like this would read back as a comment or a section header.
    const char first = key.front();
    return first != ';' && first != '#' && first != '[' && first != ' ' && first != '\t';
}

bool IsStorableValue(std::string_view value) { return !HasNul(value) && !HasLineBreak(value); }

std::optional<std::string> FindValue(const std::string& path, std::string_view section, std::string_view key) {
    if (!IsLookupName(section) || !IsLookupName(key)) {
        return std::nullopt;
    }
    LoadedIni loaded;
    Load(path, loaded);
    if (loaded.result != LoadResult::Loaded) {
        return std::nullopt;
    }
    const char* value = loaded.ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// The leading integer of text after blanks, with an optional sign; saturated to the int range.
std::optional<int> ParseLeadingInt(std::string_view text) {
    size_t pos = text.find_first_not_of(" \t");
    if (pos == std::string_view::npos) {
        return std::nullopt;
    }
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    const size_t digitsStart = pos;
    long long magnitude = 0;
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (magnitude <= kLimit) {
            magnitude = magnitude * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    if (pos == digitsStart) {
        return std::nullopt;
    }
    if (negative) {
        return magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
    }
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

// The key as the file spells it when it has it in another letter case, so that a rewrite keeps the spelling.
std::string SpellingInFile(const CSimpleIniA& ini, const std::string& section, std::string_view key) {
    CSimpleIniA::TNamesDepend entries;
    ini.GetAllKeys(section.c_str(), entries);
    const std::string wanted(key);
    for (const CSimpleIniA::Entry& entry : entries) {
        if (!CSimpleIniA::Entry::KeyOrder()(entry, CSimpleIniA::Entry(wanted.c_str())) &&
            !CSimpleIniA::Entry::KeyOrder()(CSimpleIniA::Entry(wanted.c_str()), entry)) {
            return entry.pItem;
        }
    }
    return wanted;
}

// SimpleIni puts a blank line before every section, the first one too, and keeps the blank lines it read as
// well, so sections end up two blank lines apart. One is enough, and none at the top.
void TidyBlankLines(std::string& content) {
    size_t start = content.find_first_not_of('\n');
    content.erase(0, start == std::string::npos ? content.size() : start);
    size_t pos = 0;
    while ((pos = content.find("\n\n\n", pos)) != std::string::npos) {
        content.erase(pos, 1);
    }
}

}  // namespace

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    std::optional<std::string> value = FindValue(path, section, key);
    return value ? *value : std::string(defaultValue);
}

int ReadIniInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue) {
    std::optional<std::string> value = FindValue(path, section, key);
    if (!value) {
        return defaultValue;
    }
    return ParseLeadingInt(*value).value_or(defaultValue);
}

bool WriteIniString(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
    return WriteIniStrings(path, section, {IniEntry{std::string(key), std::string(value)}});
}

bool WriteIniStrings(const std::string& path, std::string_view section, const std::vector<IniEntry>& entries) {
    if (!IsStorableSection(section)) {
        return false;
    }
    for (const IniEntry& entry : entries) {
        if (!IsStorableKey(entry.key) || !IsStorableValue(entry.value)) {
            return false;
        }
    }
    if (entries.empty()) {
        return true;
    }
    std::lock_guard<std::mutex> lock(WriteMutex());
    LoadedIni loaded;
    Load(path, loaded);
    if (loaded.result == LoadResult::Failed) {
        return false;  // never replace a file that could not be read with one that lost its content
    }
    const std::string sectionName(section);
    for (const IniEntry& entry : entries) {
        const std::string keyName = SpellingInFile(loaded.ini, sectionName, entry.key);
        if (loaded.ini.SetValue(sectionName.c_str(), keyName.c_str(), entry.value.c_str(), /*comment=*/nullptr,
                                /*replace=*/true) < 0) {
            return false;
        }
    }
    std::string content;
    if (loaded.ini.Save(content, /*addSignature=*/false) < 0) {
        return false;
    }
    TidyBlankLines(content);
    return ReplaceFileContent(path, content);
}

std::vector<IniEntry> ReadIniSection(const std::string& path, std::string_view section) {
    std::vector<IniEntry> result;
    if (!IsLookupName(section)) {
        return result;
    }
    LoadedIni loaded;
    Load(path, loaded);
    if (loaded.result != LoadResult::Loaded) {
        return result;
    }
    const std::string sectionName(section);
    CSimpleIniA::TNamesDepend entries;
    if (!loaded.ini.GetAllKeys(sectionName.c_str(), entries)) {
        return result;
    }
    // GetAllKeys names a duplicated key once; GetValue gives its first value, as a lookup does.
    entries.sort(CSimpleIniA::Entry::LoadOrder());
    result.reserve(entries.size());
    for (const CSimpleIniA::Entry& entry : entries) {
        const char* value = loaded.ini.GetValue(sectionName.c_str(), entry.pItem, "");
        result.push_back({entry.pItem, value});
    }
    return result;
}

std::vector<std::string> ReadIniKeys(const std::string& path, std::string_view section) {
    std::vector<std::string> keys;
    if (!IsLookupName(section)) {
        return keys;
    }
    LoadedIni loaded;
    Load(path, loaded);
    if (loaded.result != LoadResult::Loaded) {
        return keys;
    }
    CSimpleIniA::TNamesDepend entries;
    if (!loaded.ini.GetAllKeys(std::string(section).c_str(), entries)) {
        return keys;
    }
    entries.sort(CSimpleIniA::Entry::LoadOrder());
    keys.reserve(entries.size());
    for (const CSimpleIniA::Entry& entry : entries) {
        keys.emplace_back(entry.pItem);
    }
    return keys;
}

}  // namespace tessel
