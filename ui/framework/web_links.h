// The web addresses of the installation, kept in "Links.ini" beside the program so that a distributor can
// change them without building the program, and the rule for opening an address read from a file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessel {

// The file, its section and its keys.
inline constexpr const char* kWebLinksFile = "Links.ini";
inline constexpr const char* kWebLinksSection = "LINKS";

struct WebLinks {
    std::string site;     // the maker's web site: About box, web-site button, the skin's link when it names none
    std::string support;  // the About box's second link
    std::string social1;  // the two social-network pages of the link buttons
    std::string social2;
};

// The addresses of programDir's "Links.ini". An address that is missing or not a web address reads as empty:
// the button or link that would open it does nothing.
WebLinks ReadWebLinks(const std::filesystem::path& programDir);

// True for an http or https address with a host: only such a link from a file is opened, so a file cannot make
// the program open a local file or start a program.
bool IsWebAddress(std::string_view address);

}  // namespace tessel
