/*
 * Reads four addresses from the links file and lets through only those that pass a check of
 * scheme, characters and the start of the host; the rest become empty strings.
 */
#include "ui/framework/web_links.h"

#include <cctype>
#include <string>

#include "base/ini_file.h"

namespace tessel {

bool IsWebAddress(std::string_view address) {
    std::string lower;
    for (char c : address.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t hostStart;
    if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else
        return false;
    if (address.size() <= hostStart) return false;
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || u == 0x7F) return false;  // no blanks or control characters anywhere
    }
    const char first = address[hostStart];
    return first != '/' && first != '?' && first != '#' && first != '@';
}

namespace {

std::string ReadAddress(const std::string& file, const char* key) {
    std::string address = ReadIniString(file, kWebLinksSection, key, "");
    return IsWebAddress(address) ? address : std::string();
}

}  // namespace

WebLinks ReadWebLinks(const std::filesystem::path& programDir) {
    const std::string file = (programDir / kWebLinksFile).string();
    return {ReadAddress(file, "Site"), ReadAddress(file, "Support"), ReadAddress(file, "Social1"),
            ReadAddress(file, "Social2")};
}

}  // namespace tessel
