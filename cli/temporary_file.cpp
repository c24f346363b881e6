/*
 * Makes the file with mkstemps, which picks an unused name and creates the file in one step, so no
 * other program can take the name in between.
 */
#include "cli/temporary_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace tessel::cli {

TemporaryFile::TemporaryFile(const std::string& what, const std::string& suffix) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return;
    const std::string pattern = (folder / ("tesselctl-" + what + "-XXXXXX" + suffix)).string();
    // mkstemps writes the chosen letters over the X's, so it needs a writable copy that ends in a
    // null character.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return;
    close(fd);
    path_ = name.data();
}

TemporaryFile::~TemporaryFile() {
    // An empty path means no file was made, so there is nothing to remove.
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove(path_, error);
}

}  // namespace tessel::cli
