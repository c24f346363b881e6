// Configuration files read whole, for tesselctl and the running program alike: a bounded read, and a JSON file
// turned into the image-file bytes it describes. Every failure is one line that names the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessel {

// The whole content of a file of at most maxSize bytes; nothing, with error set to why (missing, not a file,
// too large, unreadable), otherwise.
std::optional<std::vector<uint8_t>> ReadFileWhole(const std::filesystem::path& path, uint64_t maxSize,
                                                  std::string& error);

// The image-file bytes of a JSON configuration file (at most kMaxConfigJsonSize bytes); nothing, with error set
// to why ("keys.json: blocks[0].keys[0].sends: ..." for a field the import refuses), otherwise.
std::optional<std::vector<uint8_t>> ImportConfigurationFile(const std::filesystem::path& path, std::string& error);

}  // namespace tessel
