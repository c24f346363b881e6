/*
 * Decides whether a path may receive a backup, then reads the keyboard and replaces the file in
 * one go. The path is judged by its name first, then by its folder, and last by what is already
 * there, which may mean parsing the existing file. The keyboard's image passes through a temporary
 * file into memory, and is turned into JSON there if the name asks for it. The target is written
 * only after all of that has succeeded.
 */
#include "profiles/backup_target.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "base/safe_file_write.h"
#include "config/image_file.h"
#include "profiles/config_json.h"
#include "profiles/config_json_file.h"

namespace tessel {

namespace {

// The kernel's folders: their files are not configuration files, and writing one can change the system.
constexpr std::array<const char*, 3> kSystemFolders = {"/proc", "/sys", "/dev"};
constexpr const char* kImageExtension = ".fwc";
constexpr const char* kJsonExtension = ".json";
constexpr uint64_t kMaxBackupSize = 16 * 1024 * 1024;  // far beyond any image file; bounds the read of one

std::string Lowered(std::string text) {
    // The parameter is unsigned because tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool IsJson(const std::filesystem::path& path) { return Lowered(path.extension().string()) == kJsonExtension; }

// Compares whole path components, not characters: /dev/null and /dev itself are under /dev, but
// /devices is not. A path that ends before the folder does is not under it.
bool UnderFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

// An existing file may be replaced only when this program reads it as a configuration file.
bool IsConfigurationFile(const std::filesystem::path& path) {
    std::string error;
    if (IsJson(path)) return ImportConfigurationFile(path, error).has_value();
    const std::optional<std::vector<uint8_t>> bytes = ReadFileWhole(path, kMaxBackupSize, error);
    if (!bytes) return false;
    ConfigurationSet set;
    const bool loaded = LoadImageBytes(set, *bytes) == 1;
    FreeKeyPaths(set);
    FreeMacros(set);
    FreeImage(set);
    return loaded;
}

// The keyboard's configuration as image-file bytes, through a private temporary file.
bool ReadKeyboardImage(KeyboardReadContext& context, std::vector<uint8_t>& bytes) {
    // mkstemp fills in the X characters in place, so the string must be writable, and it creates
    // the file readable by its owner alone. The descriptor is closed at once because the image is
    // written by name.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessel-backup-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    close(fd);
    const std::filesystem::path temporary(pattern);
    std::string error;
    std::optional<std::vector<uint8_t>> read;
    if (BuildImageFileFromKeyboard(context, temporary) == 1) read = ReadFileWhole(temporary, kMaxBackupSize, error);
    // The temporary file goes whether or not the read worked; the error_code form keeps a failed
    // removal from throwing.
    std::error_code removed;
    std::filesystem::remove(temporary, removed);
    if (!read) return false;
    bytes = std::move(*read);
    return true;
}

}  // namespace

std::string SystemPathRefusal(const std::filesystem::path& path) {
    // Made absolute and normalised as text, so that /tmp/../proc/x is compared as /proc/x and a
    // relative name is judged from the current folder.
    const std::filesystem::path normal = std::filesystem::absolute(path).lexically_normal();
    for (const char* folder : kSystemFolders)
        if (UnderFolder(normal, folder)) return path.string() + " is in " + folder + ", which holds no configuration files.";
    return {};
}

std::string BackupTargetRefusal(const std::filesystem::path& path) {
    const std::string extension = Lowered(path.extension().string());
    if (extension != kImageExtension && extension != kJsonExtension)
        return path.string() + ": a backup is written only to a name ending in .fwc or .json.";
    if (std::string refusal = SystemPathRefusal(path); !refusal.empty()) return refusal;
    std::error_code error;
    // symlink_status reports a link itself rather than its target, which the symlink test below
    // depends on. If the status cannot be read, the type is none and the path is refused as not a
    // regular file.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (status.type() == std::filesystem::file_type::symlink)
        return path.string() + " is a symbolic link; a backup is not written through one.";
    if (status.type() != std::filesystem::file_type::regular)
        return path.string() + " is not a regular file; a backup is written only to a file.";
    if (!IsConfigurationFile(path))
        return path.string() + " exists and is not a configuration file; it is left as it is.";
    return {};
}

bool SaveKeyboardBackup(KeyboardReadContext& context, const std::filesystem::path& path, std::string& error) {
    error = BackupTargetRefusal(path);
    if (!error.empty()) return false;
    std::vector<uint8_t> bytes;
    if (!ReadKeyboardImage(context, bytes)) {
        error = "The keyboard's configuration could not be read.";
        return false;
    }
    std::string content(bytes.begin(), bytes.end());
    // The conversion comes before the write, so an image that JSON cannot carry leaves the
    // existing file untouched.
    if (IsJson(path)) {
        std::string json;
        if (!ExportConfiguration(bytes, json, error)) return false;
        content = std::move(json);
    }
    if (ReplaceFileContent(path, content)) return true;
    error = "The keyboard's configuration could not be saved to " + path.string() + ".";
    return false;
}

}  // namespace tessel
