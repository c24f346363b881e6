// Where a configuration comes from on tesselctl's command line: a configuration file (.fwc), a JSON file as
// export writes it (.json), or the word "keyboard". Reading either kind of file gives the bytes of an image file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace tessel::cli {

inline constexpr const char* kKeyboardSide = "keyboard";

enum class SourceKind { ImageFile, Json, Keyboard };

// "keyboard" is the keyboard; a name ending in .json (any case) a JSON file; anything else an image file.
SourceKind KindOfSource(const std::string& name);

// Runs the restore-time test of an image file; on refusal makes sure the user got exactly one line saying why.
bool CheckUsable(CommandEnv& env, const std::filesystem::path& path);

// The whole content of a file of at most maxSize bytes; nothing after one line saying why.
std::optional<std::vector<uint8_t>> ReadWholeFile(CommandEnv& env, const std::filesystem::path& path, uint64_t maxSize);

// The image-file bytes of a configuration file: an image file that passes the restore-time test, or a JSON file
// that import accepts. Nothing after one line saying why not.
std::optional<std::vector<uint8_t>> ReadConfigurationFile(CommandEnv& env, const std::filesystem::path& path);

}  // namespace tessel::cli
