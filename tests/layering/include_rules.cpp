/*
 * Checks a source tree against a fixed table of folders, line by line and without a compiler.
 * IncludeViolations walks the folder of each row and hands the files that belong to that row to
 * CheckFile, which feeds numbered lines to CheckLine. RuleOf ties the parts together: it finds the
 * row of the including file and also the row of the path being included. FoldersWithoutRule goes
 * the other way, from the tree to the table, so that a folder nobody listed does not escape the
 * check. Rows are passed around as pointers into one static table, so two pointers are equal
 * exactly when they mean the same row.
 */
#include "tests/layering/include_rules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

namespace tessel::test {

namespace {

// Top-level folders that are not floors of the program: they may include anything of it.
const std::set<std::string> kOutsideTheHouse = {"tests",     "bench",   "fuzz",  "tools", "data", "docs",
                                                "packaging", "scripts", "cmake", ".ci",   ".git"};

// The slash after the folder name is required, so "ui/mainframe/x.h" is not taken for a file of
// "ui/main". The size test comes first because it makes the index path[folder.size()] valid; the
// bare folder name does not match.
bool StartsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Build trees are recognised by prefix, so "build" and "build-debug" are both skipped, as is any
// other top folder whose name begins with "build".
bool IsOutsideTheHouse(const std::string& topFolder) {
    return kOutsideTheHouse.count(topFolder) > 0 || topFolder.rfind("build", 0) == 0;
}

// The table holds C strings, so one side is turned into a std::string to compare the text;
// comparing the two pointers would compare addresses.
bool MayInclude(const FolderRule& from, const FolderRule& to) {
    return std::any_of(from.mayInclude.begin(), from.mayInclude.end(),
                       [&](const char* folder) { return std::string(folder) == to.folder; });
}

// Qt's headers: <QWidget>, <QtCore/qglobal.h>, <QtWidgets>.
bool IsQtHeader(const std::string& name) {
    // The cast matters because std::isupper is undefined for negative char values. The 't' case
    // admits names such as "QtWidgets", whose second letter is small.
    return name.size() > 1 && name[0] == 'Q' && (std::isupper(static_cast<unsigned char>(name[1])) || name[1] == 't');
}

void CheckLine(const std::string& relative, const FolderRule& rule, int lineNumber, const std::string& line,
               std::vector<std::string>& out) {
    // Group 1 is the opening bracket or quote, group 2 the path. The pattern is anchored to the
    // start of the line, so an include behind // is ignored. It is static so that the regex is
    // built once and not for each line.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::smatch match;
    if (!std::regex_search(line, match, kInclude)) return;
    const std::string target = match[2];
    const std::string where = relative + ":" + std::to_string(lineNumber) + ": " + line;
    // Angle brackets are tested for Qt and nothing else: <string> passes in any folder, <QString>
    // just where the row allows Qt.
    if (match[1] == "<") {
        if (!rule.qtAllowed && IsQtHeader(target)) out.push_back(where + " (Qt below the windows)");
        return;
    }
    const FolderRule* targetRule = RuleOf(target);
    // A quoted path must start at the repository root. "tests/support/fakes.h" ends here because
    // tests has no row, and so does a bare "link.h", which names no folder.
    if (targetRule == nullptr) {
        out.push_back(where + " (not a program folder)");
    } else if (!MayInclude(rule, *targetRule)) {
        out.push_back(where + " (" + rule.folder + " may not include " + targetRule->folder + ")");
    }
}

void CheckFile(const std::filesystem::path& repoRoot, const std::filesystem::path& file,
               std::vector<std::string>& out) {
    // The generic form uses forward slashes on every platform, which is what the folder names in
    // the table are matched against.
    const std::string relative = std::filesystem::relative(file, repoRoot).generic_string();
    const FolderRule* rule = RuleOf(relative);
    if (rule == nullptr) return;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) CheckLine(relative, *rule, number, line, out);
}

}  // namespace

bool IsSourceFile(const std::filesystem::path& path) {
    const auto ext = path.extension();
    return ext == ".h" || ext == ".cpp";
}

const std::vector<FolderRule>& FolderRules() {
    // RuleOf returns addresses inside this vector and callers compare them, so it has to be one
    // static object that is never changed after it is built.
    static const std::vector<FolderRule> rules = {
        {"abi", {"abi"}, false},
        {"base", {"abi", "base"}, false},
        {"device", {"abi", "base", "device"}, false},
        {"config", {"abi", "base", "device", "config"}, false},
        {"profiles", {"abi", "base", "device", "config", "profiles"}, false},
        {"lighting", {"abi", "base", "device", "config", "profiles", "lighting"}, false},
        {"rules", {"abi", "base", "rules"}, false},
        {"openrgb", {"abi", "base", "openrgb"}, false},
        {"cli", {"abi", "base", "device", "config", "profiles", "lighting", "rules", "openrgb", "cli"}, false},
        // tesselctl's way to the running program: QtCore and QtDBus, in a folder of its own.
        {"cli/bus",
         {"abi", "base", "device", "config", "profiles", "lighting", "rules", "openrgb", "cli", "cli/bus"},
         true},
        {"portmux/sim", {"abi", "base", "device", "portmux/sim"}, false},
        {"portmux/hid", {"abi", "portmux/hid"}, false},
        {"service", {"abi", "base", "device", "config", "profiles", "lighting", "rules", "openrgb", "service"}, true},
        // The focused-window watchers: QtCore/QtDBus and the display libraries, over the rules.
        {"watchers", {"abi", "base", "rules", "watchers"}, true},
        // The windows and the program reach the keyboard only through the keyboard model (service): none of them
        // includes the device link.
        {"ui/framework", {"abi", "base", "config", "profiles", "lighting", "ui/framework"}, true},
        {"ui/editors", {"abi", "base", "config", "profiles", "lighting", "ui/framework", "ui/editors"}, true},
        {"ui/main",
         {"abi", "base", "config", "profiles", "lighting", "rules", "openrgb", "service", "watchers", "ui/framework",
          "ui/editors", "ui/main"},
         true},
        {"app",
         {"abi", "base", "config", "profiles", "lighting", "rules", "openrgb", "service", "watchers", "ui/framework",
          "ui/editors", "ui/main", "app"},
         true},
    };
    return rules;
}

const FolderRule* RuleOf(const std::string& relativePath) {
    const FolderRule* best = nullptr;
    for (const FolderRule& rule : FolderRules()) {
        // "cli/bus/x.h" matches both "cli" (3 characters) and "cli/bus" (7); the longer one wins
        // whatever the order of the rows.
        const std::string folder = rule.folder;
        if (StartsWithFolder(relativePath, folder) &&
            (best == nullptr || folder.size() > std::string(best->folder).size()))
            best = &rule;
    }
    return best;
}

std::vector<std::string> IncludeViolations(const std::filesystem::path& repoRoot) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const FolderRule& rule : FolderRules()) {
        const std::filesystem::path folder = repoRoot / rule.folder;
        // A row whose folder does not exist is passed over, which lets a test check a small tree
        // with a few folders in it.
        if (!std::filesystem::is_directory(folder, ec)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
            // Files of a deeper folder with its own row are checked under that row.
            if (entry.is_regular_file() && IsSourceFile(entry.path()) &&
                RuleOf(std::filesystem::relative(entry.path(), repoRoot).generic_string()) == &rule)
                CheckFile(repoRoot, entry.path(), out);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> FoldersWithoutRule(const std::filesystem::path& repoRoot) {
    std::set<std::string> missing;
    std::error_code ec;
    for (const auto& top : std::filesystem::directory_iterator(repoRoot, ec)) {
        // Files lying directly in the repository root are not looked at, since the walk starts
        // from its subfolders.
        if (!top.is_directory() || IsOutsideTheHouse(top.path().filename().string())) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top.path(), ec)) {
            if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
            const std::string relative = std::filesystem::relative(entry.path(), repoRoot).generic_string();
            // The folder holding the file is reported, not its top folder, and the set names it
            // once however many files it has.
            if (RuleOf(relative) == nullptr)
                missing.insert(std::filesystem::path(relative).parent_path().generic_string());
        }
    }
    return {missing.begin(), missing.end()};
}

}  // namespace tessel::test
