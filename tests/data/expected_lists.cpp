/*
 * Reads a list file into groups of names and builds paths from two directory macros. A file that
 * can't be opened gives an empty map, so callers have to check the size.
 */
#include "tests/data/expected_lists.h"

#include <fstream>
#include <sstream>

namespace tessel::datatest {

std::map<std::string, std::vector<ExpectedName>> ReadExpectedList(const std::string& path) {
    std::map<std::string, std::vector<ExpectedName>> groups;
    std::ifstream in(path);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // The bare lookup creates the group, so a section without names still counts.
            groups[section];
            continue;
        }
        std::istringstream words(line);
        ExpectedName entry;
        words >> entry.name;
        std::string flag;
        while (words >> flag) entry.hidden |= flag == "hidden";
        // A line of blanks only gets this far and yields no name.
        if (!entry.name.empty()) groups[section].push_back(entry);
    }
    return groups;
}

std::string SourcePath(const std::string& relative) { return std::string(TESSEL_SOURCE_DIR) + "/" + relative; }
std::string ProgramPath(const std::string& relative) { return std::string(TESSEL_OUTPUT_DIR) + "/" + relative; }

}  // namespace tessel::datatest
