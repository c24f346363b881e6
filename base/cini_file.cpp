#include "base/cini_file.h"

#include "base/ini_file.h"

namespace tessel {

void CIniFile::SetFileName(std::string fileName) {
    // A longer name would not fit the reader's buffer; such a file is treated as missing.
    fileName_ = fileName.size() < kMaxFileName ? std::move(fileName) : std::string();
}

std::optional<std::string> CIniFile::GetString(std::string_view section, std::string_view key,
                                               std::string_view defaultValue) const {
    std::string value =
        fileName_.empty() ? std::string(defaultValue) : ReadIniString(fileName_, section, key, defaultValue);
    if (value.size() > kValueBuffer - 1) value.resize(kValueBuffer - 1);
    if (value.empty()) return std::nullopt;
    return value;
}

bool CIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
    return !fileName_.empty() && WriteIniString(fileName_, section, key, value);
}

}  // namespace tessel
