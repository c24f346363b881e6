// The user's private runtime folder, where the programs keep what only this user's running programs share: the
// single-instance lock and socket, and the keyboard lock.
#pragma once

#include <string>

namespace tessel {

// $XDG_RUNTIME_DIR when it is an absolute folder owned by this user with no access for others; otherwise
// tessel-<uid> in fallbackParent (/tmp for the programs; tests give a folder of their own), created owner-only.
// Empty with error set when no safe folder can be had.
constexpr const char* kRuntimeFallbackParent = "/tmp";
std::string PrivateRuntimeFolder(std::string* error, const std::string& fallbackParent = kRuntimeFallbackParent);

// True when path is a folder (not a link) owned by this user with no access for others.
bool IsPrivateFolderOfMine(const std::string& path);

}  // namespace tessel
