// The fixed paths every part of the program uses, built once from the program folder, and the per-user
// folder with its files.
#pragma once

#include <filesystem>
#include <string>

namespace tessel {

struct FixedPaths {
    std::filesystem::path programDir;            // folder of the running executable
    std::filesystem::path helpDir;               // "Help" beside the program
    std::filesystem::path mainSkinFile;          // "Skins/Main.ini"
    std::filesystem::path skinDir;               // "Skins", the folder of the main window's pictures
    std::filesystem::path colourTemplatePrefix;  // "Skins/UserDengColor_", prefix of the light-mode template
    std::filesystem::path profileSkinFile;       // "Skins/Profile.ini"
    std::filesystem::path profileSkinDir;
    std::filesystem::path updateSkinFile;  // "Skins/UpdateDlg.ini"
    std::filesystem::path updateSkinDir;
    std::filesystem::path compositeSkinFile;  // "Skins/Composite.ini"
    std::filesystem::path compositeSkinDir;
    std::filesystem::path packageDir;        // "Package", the updater programs
    std::filesystem::path companionProgram;  // the companion started at every start
    std::string executableName;              // file name and extension of the running executable
};

FixedPaths BuildFixedPaths(const std::filesystem::path& programDir, const std::string& executableName);

struct PerUserPaths {
    std::filesystem::path folder;        // "Morvane" under the user's local data folder
    std::filesystem::path settingsFile;  // "wskb.ini" in it
    std::filesystem::path colourPrefix;  // "UserDengColor_" in it: per-profile light-mode files
};

// The local data folder is $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share. Returns
// empty paths when neither gives an absolute folder.
PerUserPaths BuildPerUserPaths(const char* xdgDataHome, const char* home);

// Creates the per-user folder (owner-only access) when it does not exist. Returns false when it neither
// exists nor can be created; sets created when it was made now (the colour files are then to be seeded).
bool EnsurePerUserFolder(const PerUserPaths& paths, bool* created);

}  // namespace tessel
