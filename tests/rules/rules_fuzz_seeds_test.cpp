// The rules file's fuzz target, built here as an ordinary function so that it compiles with the tests: every
// seed runs through it without a finding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace tessel {
namespace {

TEST(RulesFuzzTarget, EverySeedRunsClean) {
    const std::filesystem::path seeds = std::filesystem::path(TESSEL_SOURCE_DIR) / "fuzz/seeds/fuzz_rules_file";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        ++count;
    }
    EXPECT_GE(count, 2);
}

}  // namespace
}  // namespace tessel
