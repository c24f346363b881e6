// The keyboard as tesselctl's keyboard commands use it, whoever carries the command out: tesselctl itself over
// the request library (direct), or the running Tessel program over the session bus. Each operation that fails
// has printed one line saying why (the command then ends with its failure status); the commands print what
// succeeded, so their output is the same either way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "lighting/keyboard_status.h"

namespace tessel::cli {

class KeyboardAccess {
public:
    virtual ~KeyboardAccess() = default;

    // info.
    virtual std::optional<KeyboardStatus> Status() = 0;
    // profile: the active on-board profile; making another one active.
    virtual std::optional<int> ActiveProfile() = 0;
    virtual bool SelectProfile(int profile) = 0;
    // light: makes the changes asked for on profile (the active one when not given), then reads the lighting
    // back.
    virtual std::optional<LightingStatus> Light(std::optional<int> profile, const LightChanges& changes) = 0;
    // backup: the whole configuration into file.
    virtual bool Backup(const std::string& file) = 0;
    // restore: sends file (whose image-file bytes are given, checked already) after saving what the keyboard
    // holds; the saved copy's path on success.
    virtual std::optional<std::filesystem::path> Restore(const std::string& file, const std::vector<uint8_t>& bytes) = 0;
    // diff: the keyboard's key blocks and macros as the bytes of an image file.
    virtual std::optional<std::vector<uint8_t>> Configuration() = 0;
};

// The running program when it owns its bus name and --direct was not given (and env asks for the bus at all),
// else the keyboard itself. nullptr after one line saying why neither can be had.
std::unique_ptr<KeyboardAccess> OpenKeyboardAccess(CommandEnv& env);

// The keyboard itself, over the request library.
std::unique_ptr<KeyboardAccess> OpenDirectKeyboard(CommandEnv& env);
// The running program, over the session bus; nullptr when there is no session bus or no program owns the bus
// name (nothing printed: the keyboard itself is used then).
std::unique_ptr<KeyboardAccess> OpenBusKeyboard(CommandEnv& env);
// What the bus needs for the life of main (its application object); nullptr when built without it.
std::shared_ptr<void> PrepareBus(int& argc, char** argv);

}  // namespace tessel::cli
