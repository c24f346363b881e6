// The packet decoder's fuzz target, built here as an ordinary function so that it compiles with the tests:
// every seed runs through it without a finding, and there is a seed for each packet the server serves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "openrgb/sdk_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace tessel::openrgb {
namespace {

TEST(SdkFuzzTarget, EverySeedRunsCleanAndEveryServedPacketHasOne) {
    const std::filesystem::path seeds = std::filesystem::path(TESSEL_SOURCE_DIR) / "fuzz/seeds/fuzz_openrgb_packet";
    std::set<uint32_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GE(bytes.size(), 1 + kHeaderSize) << entry.path();
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        // Every packet id the seed's stream carries.
        for (std::size_t at = 1; at + kHeaderSize <= bytes.size();) {
            const auto header = DecodeHeader(std::span<const uint8_t, kHeaderSize>(bytes.data() + at, kHeaderSize));
            ASSERT_TRUE(header) << entry.path();
            ids.insert(header->packetId);
            at += kHeaderSize + header->size;
        }
    }
    for (uint32_t id : std::initializer_list<uint32_t>{
             kRequestControllerCount, kRequestControllerData, kRequestProtocolVersion, kSetClientName,
             kRequestProfileList, kRequestPluginList, kUpdateLeds, kUpdateZoneLeds, kUpdateSingleLed, kSetCustomMode,
             kUpdateMode, kSaveMode, kSetClientFlags, kSetClientHostName, kUpdateZoneMode, 1003u, kDeviceConfiguration,
             kZoneConfiguration})
        EXPECT_TRUE(ids.count(id)) << "no seed for packet " << id;
}

}  // namespace
}  // namespace tessel::openrgb
