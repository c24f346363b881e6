// A whole configuration as JSON that a person can read and edit (schema in docs/tesselctl-config-schema.md):
// every key record that does something other than its default, by key name, kind and fields; every macro with
// its steps; the texts of program and text keys. Reading JSON checks every field; writing it checks that the JSON
// gives back the very bytes it came from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

inline constexpr std::string_view kConfigSchemaName = "tessel-config";
inline constexpr int kConfigSchemaVersion = 1;
inline constexpr std::size_t kMaxConfigJsonSize = 64u << 20;  // larger texts are refused before parsing
inline constexpr uint32_t kMaxUnusedStringBytes = 16u << 20;  // string-area slack a JSON text may ask for

// The JSON text of an image file's bytes. Fails, with error set to one line, when the bytes are not an image
// file, or when they hold something the JSON form does not carry (error names where), so that importing the
// text always gives back the same bytes.
bool ExportConfiguration(std::span<const uint8_t> fileBytes, std::string& json, std::string& error);

// The image file a JSON text describes. Fails, with error set to one line naming the field and why ("macros[2]
// .steps[7].key: "Ctrl" is not a key name"), at the first field that is missing, of the wrong type, out of
// range or unknown.
bool ImportConfiguration(std::string_view json, std::vector<uint8_t>& fileBytes, std::string& error);

}  // namespace tessel
