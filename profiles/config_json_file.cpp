/*
 * Reads a file into memory under a size limit and, for JSON configurations, passes the text on to
 * ImportConfiguration to get the image-file bytes. Both functions report failure as an empty
 * optional plus a one-line error that starts with the path.
 */
#include "profiles/config_json_file.h"

#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "profiles/config_json.h"

namespace tessel {

std::optional<std::vector<uint8_t>> ReadFileWhole(const std::filesystem::path& path, uint64_t maxSize,
                                                  std::string& error) {
    const std::string name = path.string();
    std::error_code failure;
    if (!std::filesystem::exists(path, failure)) {
        error = name + " does not exist.";
        return std::nullopt;
    }
    // The error_code overload reports failure through the variable instead of throwing, so a path
    // that exists but has no size becomes an ordinary error line.
    const uint64_t size = std::filesystem::file_size(path, failure);
    if (failure) {
        error = name + " is not a file.";
        return std::nullopt;
    }
    if (size > maxSize) {
        error = name + " is too large (" + std::to_string(size) + " bytes; at most " + std::to_string(maxSize) +
                " are read).";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = name + " cannot be opened.";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = name + " could not be read.";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> ImportConfigurationFile(const std::filesystem::path& path, std::string& error) {
    const std::optional<std::vector<uint8_t>> text = ReadFileWhole(path, kMaxConfigJsonSize, error);
    if (!text) return std::nullopt;
    std::vector<uint8_t> bytes;
    std::string reason;
    // A view into the bytes of text, without a copy, so text has to stay alive until the import
    // returns.
    const std::string_view json(reinterpret_cast<const char*>(text->data()), text->size());
    if (!ImportConfiguration(json, bytes, reason)) {
        error = path.string() + ": " + reason;
        return std::nullopt;
    }
    return bytes;
}

}  // namespace tessel
