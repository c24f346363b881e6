/*
 * Joins the program folder and the user's data folder with fixed names to give the paths the
 * program uses. The two builders only compute paths and leave the disk alone; EnsurePerUserFolder
 * is the step that touches it, working on what BuildPerUserPaths returned, empty or not.
 */
#include "base/app_paths.h"

#include <system_error>

namespace tessel {

namespace {

#ifdef _WIN32
constexpr const char* kCompanionName = "Tendwatch.exe";
#else
constexpr const char* kCompanionName = "Tendwatch";
#endif
constexpr const char* kUserFolderName = "Morvane";

}  // namespace

FixedPaths BuildFixedPaths(const std::filesystem::path& programDir, const std::string& executableName) {
    FixedPaths p;
    p.programDir = programDir;
    p.helpDir = programDir / "Help";
    p.skinDir = programDir / "Skins";
    p.mainSkinFile = p.skinDir / "Main.ini";
    p.colourTemplatePrefix = p.skinDir / "UserDengColor_";
    p.profileSkinFile = p.skinDir / "Profile.ini";
    p.profileSkinDir = p.profileSkinFile.parent_path();
    p.updateSkinFile = p.skinDir / "UpdateDlg.ini";
    p.updateSkinDir = p.updateSkinFile.parent_path();
    p.compositeSkinFile = p.skinDir / "Composite.ini";
    p.compositeSkinDir = p.compositeSkinFile.parent_path();
    p.packageDir = programDir / "Package";
    p.companionProgram = programDir / kCompanionName;
    p.executableName = executableName;
    return p;
}

PerUserPaths BuildPerUserPaths(const char* xdgDataHome, const char* home) {
    std::filesystem::path dataHome;
    // A null, empty or relative value falls through to home: "data" is passed over, while
    // "/srv/data" gives "/srv/data/Morvane".
    if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute()) {
        dataHome = xdgDataHome;
    } else if (home != nullptr && std::filesystem::path(home).is_absolute()) {
        dataHome = std::filesystem::path(home) / ".local" / "share";
    } else {
        // The empty folder marks the failure, and EnsurePerUserFolder tests for it before touching
        // the disk.
        return {};
    }
    PerUserPaths p;
    p.folder = dataHome / kUserFolderName;
    p.settingsFile = p.folder / "wskb.ini";
    p.colourPrefix = p.folder / "UserDengColor_";
    return p;
}

bool EnsurePerUserFolder(const PerUserPaths& paths, bool* created) {
    if (created != nullptr) *created = false;
    if (paths.folder.empty()) return false;
    std::error_code ec;
    // A folder that is already there keeps its permissions and contents, and created stays false.
    if (std::filesystem::is_directory(paths.folder, ec)) return true;
    if (!std::filesystem::create_directories(paths.folder, ec) || ec) return false;
    // Missing parents are created as well, but only the last folder is narrowed to its owner (mode
    // 0700).
    std::filesystem::permissions(paths.folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    if (created != nullptr) *created = true;
    return true;
}

}  // namespace tessel
