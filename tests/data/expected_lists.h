// Reading the committed lists of expected keys and pictures: one name per line, "[section]" lines start a
// group, "#" starts a comment; a name may be followed by flags ("hidden").
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessel::datatest {

struct ExpectedName {
    std::string name;
    bool hidden = false;
};

// Groups by section name; names before the first section are under "".
std::map<std::string, std::vector<ExpectedName>> ReadExpectedList(const std::string& path);

// Where the tests find the repository and the laid-out program folder.
std::string SourcePath(const std::string& relative);
std::string ProgramPath(const std::string& relative);

}  // namespace tessel::datatest
