/*
 * Finds names in C++ source text with regular expressions, without parsing the language. Each scan
 * copies its input into a local string, runs its patterns over it through AllMatches() and returns
 * the captured names, with repeats kept. ProgramSources() and ReadWholeFile() supply the texts,
 * and LayoutFileOf() ties a source to the layout whose keys it should use.
 */
#include "tests/data/source_scan.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace tessel::datatest {

namespace {

// The matches hold iterators into text, not copies, so the string must outlive the returned
// vector. Passing a temporary would leave them dangling.
std::vector<std::smatch> AllMatches(const std::string& text, const std::regex& re) {
    std::vector<std::smatch> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(*it);
    return out;
}

// Serves function names and TextSection names alike: LoadLangLight and Light both give LIGHT. A
// name with neither word falls to TEXT.
std::string SectionOfName(const std::string& name) {
    if (name.find("Light") != std::string::npos) return "LIGHT";
    if (name.find("Mode") != std::string::npos) return "MODE";
    return "TEXT";
}

}  // namespace

// Results come pattern by pattern, not in source order. A table-style key inside a call is
// reported by both patterns, the second time as TEXT.
std::vector<LanguageLookup> ScanLanguageLookups(std::string_view source) {
    const std::string text(source);
    std::vector<LanguageLookup> found;
    // LoadLangText("KEY", ...), LangLight("KEY", ...), texts.Text("KEY")
    static const std::regex call(
        R"((\bLoadLang(?:Text|Light|Mode)|\bLang(?:Text|Light|Mode)|\.Text)\s*\(\s*"([^"]+)\")");
    for (const auto& m : AllMatches(text, call)) found.push_back({SectionOfName(m[1]), m[2]});
    // Lookup(TextSection::Light, "KEY")
    static const std::regex lookup(R"(\bLookup\s*\(\s*TextSection::(Text|Light|Mode)\s*,\s*"([^"]+)\")");
    for (const auto& m : AllMatches(text, lookup)) found.push_back({SectionOfName(m[1]), m[2]});
    // Name keys kept in tables and looked up by index: key names, media and device function names.
    static const std::regex tableKey(
        R"re("((?:IDS_KEYBOARD|IDS_MACRO)_[A-Z0-9_]+|MEDIA_[A-Za-z_]+_[0-9]+|FUNC_KEY_DESC[0-9]+)")re");
    for (const auto& m : AllMatches(text, tableKey)) found.push_back({"TEXT", m[1]});
    return found;
}

std::vector<std::string> ScanSkinPlacements(std::string_view source) {
    const std::string text(source);
    std::vector<std::string> keys;
    // Arguments may span lines and contain nested calls, but the closing bracket must be followed
    // by a semicolon, so a function definition with its body is not taken for a call.
    static const std::regex call(
        R"(\b(?:PlaceControl|PlaceImageButtonSplit|PlaceImageButton|MoveControlTo)\s*\(([^;{}]*)\)\s*;)");
    static const std::regex literal(R"re("([A-Za-z][A-Za-z0-9_]*)")re");
    for (const auto& m : AllMatches(text, call)) {
        const std::string args = m[1];
        for (const auto& l : AllMatches(args, literal)) {
            const std::string key = l[1];
            // Section names are passed as literals in the same calls and would otherwise count as
            // keys.
            if (key != "BUTTONINFO" && key != "BUTTONINFO2") keys.push_back(key);
        }
    }
    return keys;
}

std::vector<std::string> ScanPictureNames(std::string_view source) {
    const std::string text(source);
    std::vector<std::string> names;
    // A folder prefix is dropped, so "Skins/main_over.jpg" gives main_over.jpg. Literals with a
    // percent sign, such as "main_color%d.jpg", do not match because they are formats and not file
    // names.
    static const std::regex literal(R"re("(?:[^"\\%]*[/\\]+)?([A-Za-z0-9_]+\.(?:jpg|bmp|png))")re");
    for (const auto& m : AllMatches(text, literal)) names.push_back(m[1]);
    return names;
}

std::vector<std::filesystem::path> ProgramSources(const std::filesystem::path& repoRoot) {
    std::vector<std::filesystem::path> files;
    for (const char* dir : {"app", "base", "config", "device", "profiles", "lighting", "ui", "cli"}) {
        const std::filesystem::path folder = repoRoot / dir;
        std::error_code ec;
        // A folder that does not exist is skipped without an error.
        if (!std::filesystem::is_directory(folder, ec)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
        }
    }
    return files;
}

// Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string.
std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string LayoutFileOf(const std::filesystem::path& source, std::string_view text) {
    std::string named;
    // Counts different layout names, not mentions. A source naming two layouts is ambiguous and is
    // judged by its path instead.
    int count = 0;
    for (const char* file :
         {"Main.ini", "Composite.ini", "Profile.ini", "UpdateDlg.ini", "Rules.ini", "RuleEditor.ini"})
        if (text.find(file) != std::string_view::npos) {
            named = file;
            ++count;
        }
    if (count == 1) return named;
    // Forward slashes on every platform let the folder tests below match. They run first, so a
    // file with "update" in its name under /ui/main/ still belongs to Main.ini.
    const std::string path = source.generic_string();
    if (path.find("/ui/main/") != std::string::npos) return "Main.ini";
    if (path.find("/ui/editors/") != std::string::npos) return "Composite.ini";
    if (path.find("update") != std::string::npos) return "UpdateDlg.ini";
    if (path.find("profile_manager") != std::string::npos || path.find("dlg_profile") != std::string::npos)
        return "Profile.ini";
    return "";
}

}  // namespace tessel::datatest
