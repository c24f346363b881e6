// Replacing a file's whole content so that a failure part-way never leaves it truncated or half written.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace tessel {

// Writes bytes to a temporary file beside path, flushes it to disk and renames it over path. A symbolic link is
// followed, so the file it points to is replaced and the link stays. Returns false, with path untouched, when
// any step fails.
bool ReplaceFileContent(const std::filesystem::path& path, std::string_view bytes);
// The same for content given in pieces, written one after the other.
bool ReplaceFileContent(const std::filesystem::path& path, std::initializer_list<std::string_view> pieces);

}  // namespace tessel
