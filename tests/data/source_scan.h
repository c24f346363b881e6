// Collects from the program's sources what they look up by name: language keys, skin keys and skin pictures.
// Only names written literally are found; names the code builds at run time are in the expected-key lists.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::datatest {

struct LanguageLookup {
    std::string section;  // "TEXT", "LIGHT" or "MODE"
    std::string key;
};

// Lookups by call (LoadLangText("KEY"), texts.Text("KEY"), ...) and the name keys of key, media and device
// function tables.
std::vector<LanguageLookup> ScanLanguageLookups(std::string_view source);
// Keys passed to PlaceControl, PlaceImageButton, PlaceImageButtonSplit and MoveControlTo.
std::vector<std::string> ScanSkinPlacements(std::string_view source);
// Picture file names (".jpg", ".bmp", ".png") written as string literals, without any folder.
std::vector<std::string> ScanPictureNames(std::string_view source);

// The program's source files (.h, .cpp) under the core and GUI folders of the repository.
std::vector<std::filesystem::path> ProgramSources(const std::filesystem::path& repoRoot);
std::string ReadWholeFile(const std::filesystem::path& path);

// Which layout file a source file places its controls from: the one it names, else the one of its folder;
// empty when that cannot be told.
std::string LayoutFileOf(const std::filesystem::path& source, std::string_view text);

}  // namespace tessel::datatest
