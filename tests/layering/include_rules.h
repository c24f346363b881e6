// Which source folder may include which: the floors of the house as one table, and the check of every include
// line of a source tree against it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessel::test {

struct FolderRule {
    const char* folder;                   // a source folder, relative to the repository root
    std::vector<const char*> mayInclude;  // the folders its files may include, its own among them
    bool qtAllowed;                       // whether its files may include Qt headers
};

// A C++ source or header.
bool IsSourceFile(const std::filesystem::path& path);

// One row per source folder, from the ground floor up. A folder may include only itself and folders of earlier
// rows, so the table has no circle.
const std::vector<FolderRule>& FolderRules();

// The row of the folder a repository-relative path lies in (the longest matching folder); null when none.
const FolderRule* RuleOf(const std::string& relativePath);

// Every include line of every .h and .cpp under the folders of the table that breaks the table: "file:line:
// text (why)". An include of the project's own files names the folder it reaches from the repository root.
std::vector<std::string> IncludeViolations(const std::filesystem::path& repoRoot);

// Source folders under the repository root that hold .h or .cpp files but have no row (program folders only:
// tests, benchmarks, fuzz targets, tools and build trees are not floors).
std::vector<std::string> FoldersWithoutRule(const std::filesystem::path& repoRoot);

}  // namespace tessel::test
