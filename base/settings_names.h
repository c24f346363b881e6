// Names of the per-user settings and of the files that hold the program's per-user and language data, kept in
// one place so that every reader and writer agrees on them.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessel::names {

// ---- Settings store -------------------------------------------------------------------------------------------

// The program's own key, opened at start-up and held open.
inline constexpr std::string_view kOwnKey = "Software\\Morvane";
// 32-bit number in the own key: the interface language id; 0 or missing = not chosen yet.
inline constexpr std::string_view kLanguageIdValue = "dwLanguageId";
// 32-bit numbers in the own key: 1 when the OpenRGB SDK server is to listen (anything else: off), and its port.
inline constexpr std::string_view kOpenRgbServerValue = "OpenRgbServer";
inline constexpr std::string_view kOpenRgbPortValue = "OpenRgbPort";

// The application profile section lives under Software\<registry key name>\<application title>\PROFILES.
inline constexpr std::string_view kRegistryKeyName = "Tessel_Orvalen";
inline constexpr std::string_view kApplicationTitle = "Tessel";
inline constexpr std::string_view kProfileSection = "PROFILES";
inline constexpr std::string_view kProfileKey = "Software\\Tessel_Orvalen\\Tessel\\PROFILES";
// What a missing profile string reads as.
inline constexpr std::string_view kProfileDefault = "0";
// Profile string: "0" or "1", which of the main window's two flip states is active.
inline constexpr std::string_view kFlipValue = "Flip";
// Profile strings "PROFILE00", "PROFILE01", ...: prefix and number of digits of the number.
inline constexpr std::string_view kProfileNamePrefix = "PROFILE";
inline constexpr int kProfileNameDigits = 2;

// The per-application rules live in a key of their own beside the profile section: a number "Count", strings
// "Rule00", "Rule01", ... (one rule each) and a string "Fallback".
inline constexpr std::string_view kRulesKey = "Software\\Tessel_Orvalen\\Tessel\\RULES";
inline constexpr std::string_view kRuleCountValue = "Count";
inline constexpr std::string_view kRuleNamePrefix = "Rule";
inline constexpr int kRuleNameDigits = 2;
inline constexpr std::string_view kRuleFallbackValue = "Fallback";

// Where the settings store keeps its file on Linux: this folder under the XDG config folder ($XDG_CONFIG_HOME,
// default ~/.config), and this file in it.
inline constexpr std::string_view kSettingsFolderName = "Morvane";
inline constexpr std::string_view kSettingsFileName = "settings.ini";
// The config folder below $HOME when $XDG_CONFIG_HOME is unset or not absolute.
inline constexpr std::string_view kDefaultConfigHome = ".config";

// ---- Language files -------------------------------------------------------------------------------------------

// Language file of a language id: "Lang" + four upper-case hex digits of the id + ".ini", beside the program.
inline constexpr std::string_view kLanguageFilePrefix = "Lang";
inline constexpr std::string_view kLanguageFileExtension = ".ini";
// Sections of a language file.
inline constexpr std::string_view kTextSection = "TEXT";    // captions, labels, tooltips, messages
inline constexpr std::string_view kLightSection = "LIGHT";  // labels of the lighting panel
inline constexpr std::string_view kModeSection = "MODE";    // effect names by effect number
// What a lookup of a missing key, section or file gives.
inline constexpr std::string_view kMissingText = "#Error";

// ---- Per-user colour and light-mode files ---------------------------------------------------------------------

// The folder and file paths themselves are built with the other fixed paths (app/app_paths.h).
// Panel-state file: section, and key "Profile" + profile number.
inline constexpr std::string_view kPanelStateSection = "KEYCOLOR";
inline constexpr std::string_view kPanelStateKeyPrefix = "Profile";
// Light-mode file of profile p: colour prefix + p + ".userd"; the template beside the program is the skin's
// colour prefix + 3 + ".userd".
inline constexpr std::string_view kLightModeFileExtension = ".userd";
inline constexpr int kLightModeTemplateNumber = 3;
// Sections and keys of a light-mode file.
inline constexpr std::string_view kPresentModeSection = "PRESENTMODE";  // key "mode": current user mode
inline constexpr std::string_view kPresentModeKey = "mode";
inline constexpr std::string_view kModeNameSection = "MODENAME";  // keys "0".."3": mode names
inline constexpr std::string_view kModeSectionPrefix = "Mode";    // "Mode0".."Mode3": one mode's tools and keys
inline constexpr std::string_view kToolKey = "tool";              // painting tool number
inline constexpr std::string_view kBaseColourKey = "jcolor";      // base colour "r,g,b"
inline constexpr std::string_view kUserColourKey = "color";       // user colour "r,g,b"
// Key colour of a key never painted: red, flag set.
inline constexpr std::string_view kDefaultKeyColour = "255,0,0,1";

}  // namespace tessel::names
