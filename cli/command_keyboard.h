// The keyboard as tesselctl's commands reach it: connecting (with the trace when asked for), the default key
// matrix that every command translating key blocks needs, and the keyboard's whole configuration read as backup
// reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cli/commands.h"
#include "cli/keyboard_session.h"

namespace tessel::cli {

// The session, or nullptr after one line saying why there is none.
std::unique_ptr<KeyboardSession> ConnectKeyboard(CommandEnv& env);

// The keyboard's default key matrix, or nothing after one line saying it could not be read. Commands that
// translate key blocks stop there, before they send anything or make any file.
std::optional<KeyMatrix> RequireDefaultMatrix(CommandEnv& env, KeyboardSession& session);

// The keyboard's key blocks and macros as the bytes of an image file; nothing after one line saying they could
// not be read.
std::optional<std::vector<uint8_t>> ReadKeyboardConfiguration(CommandEnv& env, KeyboardSession& session,
                                                              const KeyMatrix& matrix);

}  // namespace tessel::cli
