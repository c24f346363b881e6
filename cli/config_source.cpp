/*
 * Turns a name from the command line into the bytes of an image file. The kind is chosen from the
 * name alone: an image file is tested by CheckUsable and then read whole, while a JSON file goes
 * through ImportConfigurationFile. Failures are printed before an empty or false result is
 * returned, so callers such as RunCheck return without printing again.
 */
#include "cli/config_source.h"

#include <algorithm>
#include <cctype>

#include "config/image_file.h"
#include "profiles/config_json_file.h"

namespace tessel::cli {

namespace {

// Why a file that CheckImageFile refused without a message is not usable, in the user's words.
std::string SilentRefusalReason(const std::filesystem::path& path, int result) {
    const std::string name = path.string();
    if (result == kImageFileCannotOpen) return name + " cannot be opened.";
    if (result == kImageFileOutOfMemory) return "There is not enough memory to read " + name + ".";
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return name + " does not exist.";
    if (!std::filesystem::is_regular_file(path, error)) return name + " is not a file.";
    const auto size = std::filesystem::file_size(path, error);
    // On failure file_size returns the largest uintmax_t value, which would pass for a file that
    // is too large, so both size tests count only while error is clear.
    if (!error && size < kImageSize) {
        return name + " is too short to be a configuration file (" + std::to_string(size) + " bytes).";
    }
    if (!error && size > kMaxImageFileSize) return name + " is too large to be a configuration file.";
    return name + " is not a valid configuration file.";
}

bool EndsWithJson(const std::string& name) {
    constexpr std::string_view kSuffix = ".json";
    if (name.size() < kSuffix.size()) return false;
    // Compares the last five characters, so "A.JSON" matches; the length test above keeps end()
    // minus five inside the name. std::tolower is undefined for negative values other than EOF,
    // hence the cast to unsigned char.
    return std::equal(kSuffix.begin(), kSuffix.end(), name.end() - static_cast<std::ptrdiff_t>(kSuffix.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

SourceKind KindOfSource(const std::string& name) {
    if (name == kKeyboardSide) return SourceKind::Keyboard;
    return EndsWithJson(name) ? SourceKind::Json : SourceKind::ImageFile;
}

bool CheckUsable(CommandEnv& env, const std::filesystem::path& path) {
    const bool spokeBefore = env.prompt.Spoke();
    const int result = CheckImageFile(path, env.prompt, env.texts);
    if (result == kImageFileWellFormed) return true;
    if (env.prompt.Spoke() == spokeBefore) Fail(env, SilentRefusalReason(path, result));
    return false;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(CommandEnv& env, const std::filesystem::path& path,
                                                  uint64_t maxSize) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ReadFileWhole(path, maxSize, error);
    if (!bytes) Fail(env, error);
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadConfigurationFile(CommandEnv& env, const std::filesystem::path& path) {
    // Only Json is set apart, so a path spelled "keyboard" is read as an image file here;
    // SideReader picks out the keyboard before it calls this.
    if (KindOfSource(path.string()) != SourceKind::Json) {
        if (!CheckUsable(env, path)) return std::nullopt;
        return ReadWholeFile(env, path, kMaxImageFileSize);
    }
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ImportConfigurationFile(path, error);
    if (!bytes) Fail(env, error);
    return bytes;
}

}  // namespace tessel::cli
