/*
 * Builds the light-mode file paths and fills those files from one template. EnsureUserDataFolder
 * seeds every profile, but only in the call that creates the folder, whose existence is the sole
 * sign that seeding was done. ResetUserModes refills a single profile later. Both pass whatever
 * TemplateContent returns, even nothing, to ReplaceFileContent.
 */
#include "profiles/user_colour_files.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "base/safe_file_write.h"
#include "base/settings_names.h"
#include "profiles/light_mode_values.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// A template larger than this is not a light-mode file; it is treated as unreadable.
constexpr std::uintmax_t kMaxTemplateBytes = 4u * 1024u * 1024u;

// The number is joined to the text of the prefix, not added as a folder level: "UserDengColor_"
// with 2 gives "UserDengColor_2.userd".
fs::path WithSuffix(const fs::path& prefix, int number) {
    return fs::path(prefix.string() + std::to_string(number) + std::string(names::kLightModeFileExtension));
}

// The template's bytes; empty when it is missing, unreadable or too large (the files then start empty and every
// read gives its default).
std::string TemplateContent(const fs::path& templateFile) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(templateFile, error);
    // Checked before the string is allocated, so an oversized file costs no memory; exactly
    // 4194304 bytes still passes.
    if (error || size > kMaxTemplateBytes) {
        return {};
    }
    std::ifstream in(templateFile, std::ios::binary);
    std::string content(static_cast<size_t>(size), '\0');
    // A read that comes up short fails, so a file that shrank after it was measured yields nothing
    // instead of a part padded with zero bytes.
    if (!in.read(content.data(), static_cast<std::streamsize>(size))) {
        return {};
    }
    return content;
}

bool IsProfile(int profile) { return profile >= 0 && profile < kLightModeProfileCount; }

}  // namespace

fs::path LightModeTemplateFile(const fs::path& templatePrefix) {
    return WithSuffix(templatePrefix, names::kLightModeTemplateNumber);
}

UserColourFiles UserColourFilesOf(const PerUserPaths& user, const FixedPaths& installation) {
    return {user.folder, user.settingsFile, user.colourPrefix,
            LightModeTemplateFile(installation.colourTemplatePrefix)};
}

fs::path LightModeFile(const UserColourFiles& files, int profile) { return WithSuffix(files.lightModePrefix, profile); }

bool EnsureUserDataFolder(const UserColourFiles& files) {
    if (files.folder.empty()) {
        return false;
    }
    std::error_code error;
    if (fs::exists(files.folder, error)) {
        return fs::is_directory(files.folder, error);  // an existing folder is never reseeded
    }
    // The result is also false, without an error, when no folder was newly made; only the call
    // that made it goes on to seed.
    if (!fs::create_directories(files.folder, error) || error) {
        return false;
    }
    fs::permissions(files.folder, fs::perms::owner_all, fs::perm_options::replace, error);
    const std::string content = TemplateContent(files.templateFile);
    bool seeded = true;
    for (int profile = 0; profile < kLightModeProfileCount; ++profile) {
        // The call stands left of &&, so one failed profile does not keep the later ones from
        // being seeded.
        seeded = ReplaceFileContent(LightModeFile(files, profile), content) && seeded;
    }
    return seeded;
}

bool ResetUserModes(const UserColourFiles& files, int profile) {
    // LightModeFile takes any number, and 3 would name a file numbered like the template.
    if (!IsProfile(profile)) {
        return false;
    }
    return ReplaceFileContent(LightModeFile(files, profile), TemplateContent(files.templateFile));
}

}  // namespace tessel
