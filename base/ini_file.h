// Reading and writing INI files with private-profile semantics: a missing key gives the caller's default, a key
// present with an empty value gives an empty text, section and key names compare without regard to ASCII case,
// and every call opens, reads or writes, and closes the file. Files are UTF-8 (a leading byte-order mark is
// skipped); a value wrapped in double quotes is read without them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessel {

// The value of key in section, or defaultValue when the file, the section or the key is missing.
std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// The leading decimal integer of the value (after blanks, with an optional sign; saturated to the int range).
// defaultValue when the key is missing or its value does not start with a number.
int ReadIniInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue);

// Sets key in section to value, adding the section and the key when missing and creating the file when it does
// not exist; the rest of the file is kept. The file is replaced through a temporary file, so a failed write
// leaves it as it was. False on failure, and for names or values that cannot be stored in an INI line (an empty
// name, a line break, "]" in a section name, "=" in a key name).
bool WriteIniString(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

// One key and its value of a section.
struct IniEntry {
    std::string key;
    std::string value;
    bool operator==(const IniEntry&) const = default;
};

// WriteIniString for several keys of one section in a single rewrite of the file: all are set, or (false) the
// file is left as it was. Nothing is written for an empty list.
bool WriteIniStrings(const std::string& path, std::string_view section, const std::vector<IniEntry>& entries);

// Every key of section with its value, in file order, from one read of the file; of duplicate keys only the first
// (the one a lookup gives). Empty when the file or the section is missing.
std::vector<IniEntry> ReadIniSection(const std::string& path, std::string_view section);

// The keys of section in file order; empty when the file or the section is missing.
std::vector<std::string> ReadIniKeys(const std::string& path, std::string_view section);

}  // namespace tessel
