// What one run of tesselctl gave the tests.
#pragma once

#include <string>

namespace tessel::test {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally (a crash)
    std::string out;
    std::string err;
};

}  // namespace tessel::test
