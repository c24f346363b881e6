/*
 * Runs the check, dump, export and import commands, which work on files and never open the
 * keyboard, and defines the Fail that other commands use too. Check and dump take either kind of
 * file through ReadConfigurationFile. Export turns image bytes into JSON, import does the reverse,
 * and both end in WriteOutput.
 */
#include <filesystem>
#include <ostream>
#include <vector>

#include "base/safe_file_write.h"
#include "cli/commands.h"
#include "profiles/config_json.h"
#include "cli/config_listing.h"
#include "cli/config_source.h"
#include "config/image_file.h"

namespace tessel::cli {

namespace {

constexpr const char* kStandardOutput = "-";  // -o - : write to standard output

// equivalent compares the files themselves, so another spelling of the path or a link to the same
// file counts as the same. If the output does not exist yet, the answer is false and writing can
// go ahead.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// Writes content to the -o file (replacing it only once fully written), or to standard output for "-".
int WriteOutput(CommandEnv& env, const std::filesystem::path& input, std::string_view content) {
    const std::string& output = env.options.output;
    if (output == kStandardOutput) {
        env.out << content;
        return kExitDone;
    }
    // Tested before anything is written, since replacing the output would otherwise destroy the
    // input.
    if (SameFile(input, output)) return Fail(env, output + " is the file being read; write to another file.");
    if (!ReplaceFileContent(output, content)) return Fail(env, output + " could not be written.");
    env.out << "Wrote " << output << '\n';
    return kExitDone;
}

}  // namespace

int RunCheck(CommandEnv& env) {
    const std::filesystem::path path = env.options.arguments[0];
    if (!ReadConfigurationFile(env, path)) return kExitFailed;
    env.out << path.string() << ": a well-formed configuration file\n";
    return kExitDone;
}

int RunDump(CommandEnv& env) {
    const std::filesystem::path path = env.options.arguments[0];
    const std::optional<std::vector<uint8_t>> bytes = ReadConfigurationFile(env, path);
    if (!bytes) return kExitFailed;
    ConfigurationSet set;
    if (LoadImageBytes(set, *bytes) != 1) return Fail(env, path.string() + " could not be read.");
    const ConfigListing listing = ListConfiguration(set, bytes->size(), env.texts);
    env.out << (env.options.json ? ListingJson(listing, path.string()) : ListingText(listing, path.string()));
    return kExitDone;
}

int RunExport(CommandEnv& env) {
    const std::filesystem::path input = env.options.arguments[0];
    // Export skips ReadConfigurationFile, so even a name ending in .json is tested as an image
    // file.
    if (!CheckUsable(env, input)) return kExitFailed;
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(env, input, kMaxImageFileSize);
    if (!bytes) return kExitFailed;
    std::string json;
    std::string error;
    if (!ExportConfiguration(*bytes, json, error)) {
        return Fail(env, input.string() + " cannot be exported without loss: " + error + ".");
    }
    return WriteOutput(env, input, json);
}

int RunImport(CommandEnv& env) {
    const std::filesystem::path input = env.options.arguments[0];
    // The name plays no part here: the content is parsed as JSON whatever the file is called.
    const std::optional<std::vector<uint8_t>> text = ReadWholeFile(env, input, kMaxConfigJsonSize);
    if (!text) return kExitFailed;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ImportConfiguration(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), bytes,
                             error)) {
        return Fail(env, input.string() + ": " + error);
    }
    // The view carries its length, so zero bytes in the image do not cut the output short.
    return WriteOutput(env, input, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Returns the status as well as printing, so a command can report and end in one statement.
int Fail(CommandEnv& env, const std::string& message) {
    env.err << "tesselctl: " << message << '\n';
    return kExitFailed;
}

}  // namespace tessel::cli
