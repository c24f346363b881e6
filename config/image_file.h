// Configuration image files: the image's 32 832 bytes, then the macro records, then the string area.
// The same form serves the profile files and the backup files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/config_locks.h"
#include "config/configuration_image.h"

namespace tessel {

inline constexpr uint64_t kMaxImageFileSize = 0xFFFFFFFFull;  // files of 4 GiB or more are refused

// The key-path strings a loaded file may make the program hold, in bytes per byte of the file. Every string of a
// file this program writes has a place of its own in the string area, and records that kept an old offset may
// share one string; a file that points every record at one long string would make 2 048 copies of it, and is
// refused. With the image, macros and area themselves, a load holds at most a few times the file's size.
inline constexpr uint64_t kMaxStringBytesPerFileByte = 2;

// Results of CheckImageFile.
inline constexpr int kImageFileWellFormed = 1;
inline constexpr int kImageFileNotWellFormed = 0;
inline constexpr int kImageFileCannotOpen = -2;
inline constexpr int kImageFileOutOfMemory = -3;

// Installs a new default image as the working image (under WorkingConfigLock); macros and strings are left as
// they are.
void CreateDefaultImage(ConfigSets& sets);

// Writes a default image (32 832 bytes) to path, replacing an existing file only once it is fully written.
// Returns 1, or 0 when the file cannot be written.
int CreateImageFile(const std::filesystem::path& path);

// Writes the working set to path: header stamped with the macro count and the string total, strings packed
// (the working records of kinds 3 and 6 get their offsets). The file is written beside the target and renamed
// into place when complete, so a failure leaves any previous file as it was. takeLock: enter
// WorkingConfigLock here (callers that hold it pass false). Returns 1, or 0 (also when the strings are too large
// for a file's header to count).
int SaveImageFile(ConfigSets& sets, const std::filesystem::path& path, bool takeLock);

// Replaces the working image, macros and strings from the file at path, under WorkingConfigLock. Reads only
// inside the file: a file too short for the image, its macros (at most 100) and its string area is refused. A
// string whose offset lies outside the area or that has no terminator inside it loads as an empty string. A
// file whose records' strings (each record its own copy) would take more than kMaxStringBytesPerFileByte times
// the file's size is refused.
// On failure the working set holds a default image with no macros and no strings. Returns 1 or 0.
int LoadImageFile(ConfigSets& sets, const std::filesystem::path& path);

// The same from bytes in memory, into a set (which is replaced wholesale, or given the fallback on failure).
int LoadImageBytes(ConfigurationSet& set, std::span<const uint8_t> bytes);

// Whether the file at path is a well-formed image file: 1 yes; 0 no (missing, shorter than the image or than
// the size its header states, 4 GiB or more, or a failed header test, the last shown to the user with
// "PROFILE_FORMAT_ERROR"); -2 it cannot be opened; -3 memory is short.
int CheckImageFile(const std::filesystem::path& path, UserPrompt& prompt, const TextSource& texts);

// The header test alone, for a file of fileSize bytes.
bool ImageHeaderWellFormed(std::span<const uint8_t, kImageHeaderSize> header, uint64_t fileSize);

}  // namespace tessel
