#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "cli/config_listing.h"
#include "config/image_file.h"

namespace tessel::cli {

namespace {

// Why a file that CheckImageFile refused without a message is not usable, in the user's words.
std::string SilentRefusalReason(const std::filesystem::path& path, int result) {
    const std::string name = path.string();
    if (result == kImageFileCannotOpen) return name + " cannot be opened.";
    if (result == kImageFileOutOfMemory) return "There is not enough memory to read " + name + ".";
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return name + " does not exist.";
    if (!std::filesystem::is_regular_file(path, error)) return name + " is not a file.";
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size < kImageSize) {
        return name + " is too short to be a configuration file (" + std::to_string(size) + " bytes).";
    }
    if (!error && size > kMaxImageFileSize) return name + " is too large to be a configuration file.";
    return name + " is not a valid configuration file.";
}

// Runs the restore-time test; on refusal makes sure the user got exactly one line saying why.
bool CheckUsable(CommandEnv& env, const std::filesystem::path& path) {
    const bool spokeBefore = env.prompt.Spoke();
    const int result = CheckImageFile(path, env.prompt, env.texts);
    if (result == kImageFileWellFormed) return true;
    if (env.prompt.Spoke() == spokeBefore) Fail(env, SilentRefusalReason(path, result));
    return false;
}

}  // namespace

int RunCheck(CommandEnv& env) {
    const std::filesystem::path path = env.options.arguments[0];
    if (!CheckUsable(env, path)) return kExitFailed;
    env.out << path.string() << ": a well-formed configuration file\n";
    return kExitDone;
}

int RunDump(CommandEnv& env) {
    const std::filesystem::path path = env.options.arguments[0];
    if (!CheckUsable(env, path)) return kExitFailed;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ConfigurationSet set;
    if (in.bad() || LoadImageBytes(set, bytes) != 1) {
        return Fail(env, path.string() + " could not be read.");
    }
    const ConfigListing listing = ListConfiguration(set, bytes.size(), env.texts);
    env.out << (env.options.json ? ListingJson(listing, path.string()) : ListingText(listing, path.string()));
    return kExitDone;
}

int Fail(CommandEnv& env, const std::string& message) {
    env.err << "tesselctl: " << message << '\n';
    return kExitFailed;
}

}  // namespace tessel::cli
