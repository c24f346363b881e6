/*
 * Keeps settings as typed text lines in one INI file. A write encodes the name and the value,
 * creates the folder if needed and hands the result to WriteIniString; a read looks up the same
 * encoded name and decodes what it finds. Both directions share the type prefixes and the %XX
 * escapes, so a change to the encoding must be matched in the decoding, or existing files read
 * differently. The section key is passed on unencoded. With an empty file path, reads find nothing
 * and writes return false.
 */
#include "base/file_settings_store.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "base/ini_file.h"
#include "base/settings_names.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNumberPrefix = "dword:";  // followed by 8 hex digits
constexpr std::string_view kStringPrefix = "sz:";
// Two defaults that tell a missing value from a stored one: a value equal to both cannot exist.
constexpr std::string_view kMissingMark = "\x01";
constexpr std::string_view kOtherMissingMark = "\x02";

bool IsLineBreakOrControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The percent sign, two hex digits and the terminator fill the four bytes exactly; an unsigned
// char never needs a third digit.
void AppendEscaped(std::string& out, unsigned char c) {
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    out += escaped;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns %XX back into bytes; a malformed escape is kept as it stands.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" gives "A", while a trailing "%4" is copied
        // as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = HexDigitValue(text[i + 1]);
            int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A string value: everything an INI line would lose or misread is escaped (line breaks and other control
// characters, the escape character, double quotes, and blanks at the end, which INI reading trims).
std::string EscapeText(std::string_view text) {
    // Blanks from keepEnd on are the trailing ones: "a b  " has keepEnd 3 and becomes "a b%20%20".
    // In text made of blanks alone keepEnd is 0, so each one is escaped.
    size_t keepEnd = text.find_last_not_of(" \t");
    keepEnd = keepEnd == std::string_view::npos ? 0 : keepEnd + 1;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsLineBreakOrControl(c) || c == '%' || c == '"' || i >= keepEnd) {
            AppendEscaped(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Eight hex digits at most cannot overflow 32 bits, and the whole text must be consumed: "40c"
// gives 1036, "40x" nothing.
std::optional<uint32_t> ParseHexNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Escaping "%" as well keeps names apart: "a=b" becomes "a%3Db", while a name already spelled
// "a%3Db" becomes "a%253Db".
std::string EncodeSettingName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool edge = i == 0 || i + 1 == name.size();
        // '=' ends a name, ';' '#' '[' would start a comment or a section, blanks at either end are trimmed.
        if (IsLineBreakOrControl(c) || c == '%' || c == '=' || c == '"' || c == ';' || c == '#' || c == '[' ||
            c == ']' || (edge && (c == ' ' || c == '\t'))) {
            AppendEscaped(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string EncodeSettingValue(const SettingValue& value) {
    switch (value.type) {
        case SettingValue::Type::Number: {
            char text[16];
            std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value.number));
            return std::string(kNumberPrefix) + text;
        }
        case SettingValue::Type::String: return std::string(kStringPrefix) + EscapeText(value.text);
        case SettingValue::Type::Other: break;
    }
    return EscapeText(value.text);
}

SettingValue DecodeSettingValue(std::string_view stored) {
    if (stored.starts_with(kNumberPrefix)) {
        if (std::optional<uint32_t> number = ParseHexNumber(stored.substr(kNumberPrefix.size()))) {
            return SettingValue::Number(*number);
        }
    } else if (stored.starts_with(kStringPrefix)) {
        return SettingValue::String(Unescape(stored.substr(kStringPrefix.size())));
    }
    // Reached without a known prefix, or when "dword:" is not followed by a valid number; the
    // prefix then stays in the text, so "dword:xyz" comes back whole as Other.
    return {SettingValue::Type::Other, 0, Unescape(stored)};
}

FileSettingsStore::FileSettingsStore(fs::path file) : file_(std::move(file)) {}

std::optional<SettingValue> FileSettingsStore::Read(std::string_view key, std::string_view name) const {
    if (file_.empty() || name.empty()) {
        return std::nullopt;
    }
    const std::string path = file_.string();
    const std::string storedName = EncodeSettingName(name);
    // ReadIniString cannot report a missing key, so its default serves as the sign. A file that
    // really holds the first mark returns it again on the second read, where it differs from the
    // second mark and is decoded. A missing value therefore costs two reads of the file.
    std::string stored = ReadIniString(path, key, storedName, kMissingMark);
    if (stored == kMissingMark) {
        stored = ReadIniString(path, key, storedName, kOtherMissingMark);
        if (stored == kOtherMissingMark) {
            return std::nullopt;
        }
    }
    return DecodeSettingValue(stored);
}

bool FileSettingsStore::Write(std::string_view key, std::string_view name, const SettingValue& value) {
    if (file_.empty() || name.empty()) {
        return false;
    }
    std::error_code error;
    const fs::path folder = file_.parent_path();
    if (!folder.empty() && !fs::exists(folder, error)) {
        if (!fs::create_directories(folder, error) || error) {
            return false;
        }
        // Runs only just after creation, so a folder that already existed keeps its permissions.
        // The error is not checked: the write goes ahead even if this fails.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    return WriteIniString(file_.string(), key, EncodeSettingName(name), EncodeSettingValue(value));
}

fs::path SettingsFilePath(const char* xdgConfigHome, const char* home) {
    fs::path configHome;
    // An empty string is not absolute, so it is passed over just like an unset or relative value.
    if (xdgConfigHome != nullptr && fs::path(xdgConfigHome).is_absolute()) {
        configHome = xdgConfigHome;
    } else if (home != nullptr && fs::path(home).is_absolute()) {
        configHome = fs::path(home) / names::kDefaultConfigHome;
    } else {
        return {};
    }
    return configHome / names::kSettingsFolderName / names::kSettingsFileName;
}

fs::path DefaultSettingsFilePath() { return SettingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

}  // namespace tessel
