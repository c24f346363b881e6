/*
 * Scans the source files under the view folders line by line for text that reaches the keyboard: a
 * free call of a listed function, or a mention of the device link. ExchangeViolations walks the
 * folders and hands each line to CheckLine, which tests it against the patterns FreeCalls builds
 * from ExchangingFunctions. The check is purely textual, so it sees one line at a time and no
 * types.
 */
#include "tests/layering/exchange_rules.h"

#include "tests/layering/include_rules.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace tessel::test {

namespace {

// The folders of the windows and the program.
const char* const kViewFolders[] = {"ui", "app"};

// What reaches the device link itself: its type, and the model's own handle to it.
const char* const kLinkNames[] = {"DeviceLink", "Services().link", "services_.link"};

// A call of a name as a free function: not a member (after ".", "->") and not another class's (after "::" other
// than "tessel::").
struct FreeCall {
    std::string name;
    std::regex pattern;
};

const std::vector<FreeCall>& FreeCalls() {
    static const std::vector<FreeCall> calls = [] {
        std::vector<FreeCall> out;
        // Names go into the pattern unescaped, so they must be plain identifiers. "x =
        // EnterBootMode(" and "tessel::EnterBootMode (" match; "link.EnterBootMode(" and
        // "Other::EnterBootMode(" do not.
        for (const std::string& name : ExchangingFunctions())
            out.push_back({name, std::regex("(^|[^A-Za-z0-9_.>:]|tessel::)" + name + "\\s*\\(")});
        return out;
    }();
    return calls;
}

void CheckLine(const std::string& where, const std::string& line, std::vector<std::string>& out) {
    // Without "//", find gives npos and substr keeps the whole line.
    const std::string code = line.substr(0, line.find("//"));
    // The plain search spares most lines the slower regex. One line can add several entries, one
    // per function or link name found.
    for (const FreeCall& call : FreeCalls())
        if (code.find(call.name) != std::string::npos && std::regex_search(code, call.pattern))
            out.push_back(where + " (calls " + call.name + ", which exchanges reports)");
    for (const char* link : kLinkNames)
        if (code.find(link) != std::string::npos) out.push_back(where + " (names the device link)");
}

}  // namespace

const std::vector<std::string>& ExchangingFunctions() {
    static const std::vector<std::string> names = {
        // config/
        "GetActiveProfile", "SetActiveProfile",
        // profiles/
        "ApplyPendingChanges", "RestoreFromFile", "RestoreConfiguration", "LoadProfileFromKeyboard",
        "ReadConfigurationAgain", "KnownDefaultMatrix", "BuildImageFileFromKeyboard", "SaveBeforeRestore",
        "SwitchKeyboardProfile", "RefreshDefaultMatrix",
        // lighting/
        "WriteDefaultLighting", "ApplyLightingRequest", "ReadKeyboardStatus", "ReadLightingStatus", "WriteReportRate",
        "EnterBootMode"};
    return names;
}

std::vector<std::string> ExchangeViolations(const std::filesystem::path& repoRoot) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const char* folder : kViewFolders) {
        // With ec passed, a folder that cannot be opened yields an empty range instead of
        // throwing.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(repoRoot / folder, ec)) {
            if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
            const std::string relative = std::filesystem::relative(entry.path(), repoRoot).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                CheckLine(relative + ":" + std::to_string(number) + ": " + line, line, out);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tessel::test
