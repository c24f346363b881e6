// A layout reader: one INI file name and string reads from it. Every read opens, reads and closes the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessel {

class CIniFile {
public:
    // Values are read into a buffer of this many characters (one kept for the terminator).
    static constexpr std::size_t kValueBuffer = 2048;
    // File names are kept up to this many characters.
    static constexpr std::size_t kMaxFileName = 260;

    CIniFile() = default;
    explicit CIniFile(std::string fileName) { SetFileName(std::move(fileName)); }

    void SetFileName(std::string fileName);
    const std::string& FileName() const { return fileName_; }

    // The value (cut to 2047 characters) or the default; nothing when the result is empty.
    std::optional<std::string> GetString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const;
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::string fileName_;
};

}  // namespace tessel
