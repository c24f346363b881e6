// The web addresses of the installation, and the rule for opening an address from a skin file.
#pragma once

#include <string_view>

namespace tessel {

// The maker's web site: the About box link, the main window's web-site button, and the link button when the
// skin names none.
inline constexpr const char* kMakerWebSite = "https://www.example.com/tessel";
// Support page shown as the About box's second link.
inline constexpr const char* kMakerSupportPage = "https://www.example.com/tessel/support";
// The two social-network pages of the link buttons.
inline constexpr const char* kMakerSocialPage1 = "https://www.example.com/tessel/community";
inline constexpr const char* kMakerSocialPage2 = "https://www.example.com/tessel/news";

// True for an http or https address with a host: only such a link from the skin file is opened, so a skin
// cannot make the program open a local file or start a program.
bool IsWebAddress(std::string_view address);

}  // namespace tessel
