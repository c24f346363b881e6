/*
 * Compares two configurations and prints one line per difference. RunDiff reads both sides through
 * one SideReader, loads the bytes into two ConfigurationSets and hands them to DiffConfigurations.
 * The exit status tells equal, different and trouble apart, so a script need not parse the output.
 */
#include <optional>
#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "cli/config_diff.h"
#include "cli/config_source.h"
#include "cli/keyboard_access.h"
#include "config/image_file.h"

namespace tessel::cli {

namespace {

// The image-file bytes of one side; the keyboard is read once however many sides name it.
class SideReader {
public:
    explicit SideReader(CommandEnv& env) : env_(env) {}

    std::optional<std::vector<uint8_t>> Read(const std::string& side) {
        if (KindOfSource(side) != SourceKind::Keyboard) return ReadConfigurationFile(env_, side);
        // An empty keyboard_ means not read yet or failed. A failure would be tried again on the
        // next call, but RunDiff stops at the first side it cannot read.
        if (!keyboard_) keyboard_ = ReadKeyboard();
        return keyboard_;
    }

private:
    std::optional<std::vector<uint8_t>> ReadKeyboard() {
        const auto keyboard = OpenKeyboardAccess(env_);
        if (!keyboard) return std::nullopt;
        return keyboard->Configuration();
    }

    CommandEnv& env_;
    std::optional<std::vector<uint8_t>> keyboard_;
};

}  // namespace

int RunDiff(CommandEnv& env) {
    // Both arguments are indexed without a test, so two must be present before this runs.
    const std::string& nameA = env.options.arguments[0];
    const std::string& nameB = env.options.arguments[1];
    SideReader reader(env);
    const std::optional<std::vector<uint8_t>> bytesA = reader.Read(nameA);
    if (!bytesA) return kExitTrouble;
    const std::optional<std::vector<uint8_t>> bytesB = reader.Read(nameB);
    if (!bytesB) return kExitTrouble;
    ConfigurationSet a;
    ConfigurationSet b;
    if (LoadImageBytes(a, *bytesA) != 1 || LoadImageBytes(b, *bytesB) != 1) {
        Fail(env, "The configurations could not be read.");
        return kExitTrouble;
    }
    const bool keyboardSide =
        KindOfSource(nameA) == SourceKind::Keyboard || KindOfSource(nameB) == SourceKind::Keyboard;
    // One keyboard side is enough to select kProfileCount for the whole comparison, even when the
    // other side is a file.
    const std::vector<std::string> lines =
        DiffConfigurations({a, nameA}, {b, nameB}, keyboardSide ? kProfileCount : kProfileBlockCount);
    for (const std::string& line : lines) env.out << line << '\n';
    return lines.empty() ? kExitDone : kExitDifferent;
}

}  // namespace tessel::cli
