/*
 * Holds the steps that keyboard commands share: open a session, get the default key matrix from
 * it, then use both to read the whole configuration. Each step prints its own failure through Fail
 * and returns an empty result, so the caller only has to stop, without a second message.
 */
#include "cli/command_keyboard.h"

#include <fstream>
#include <iterator>

#include "cli/temporary_file.h"
#include "profiles/keyboard_backup.h"

namespace tessel::cli {

std::unique_ptr<KeyboardSession> ConnectKeyboard(CommandEnv& env) {
    std::string error;
    auto session =
        KeyboardSession::Open(env.options.simulate, env.keyboardLibrary, env.texts, env.reportObserver, error,
                              env.runtimeFolder);
    if (!session) Fail(env, error);
    return session;
}

std::optional<KeyMatrix> RequireDefaultMatrix(CommandEnv& env, KeyboardSession& session) {
    std::optional<KeyMatrix> matrix = session.DefaultMatrix();
    if (!matrix) Fail(env, env.texts.Text("MAIN_DEFAULT_MATRIX_NEEDED"));
    return matrix;
}

std::optional<std::vector<uint8_t>> ReadKeyboardConfiguration(CommandEnv& env, KeyboardSession& session,
                                                              const KeyMatrix& matrix) {
    const TemporaryFile file("keyboard", ".fwc");
    KeyboardReadContext context{session.Link(), session.App(), matrix, env.texts};
    // The path is tested first, so nothing is asked of the keyboard when there is no file to write
    // to. Only a result of 1 counts as success.
    if (file.Path().empty() || BuildImageFileFromKeyboard(context, file.Path()) != 1) {
        Fail(env, "The keyboard's configuration could not be read.");
        return std::nullopt;
    }
    std::ifstream in(file.Path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Fail(env, "The keyboard's configuration could not be read back from " + file.Path().string() + ".");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace tessel::cli
