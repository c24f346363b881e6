// A file of a name no other file has, in the system's temporary folder, removed when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace tessel::cli {

class TemporaryFile {
public:
    // Makes an empty file named tesselctl-<what>-XXXXXX<suffix>; Path() is empty when it could not be made.
    TemporaryFile(const std::string& what, const std::string& suffix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tessel::cli
