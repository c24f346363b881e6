// The request decoders: whole requests read field by field, and every cut, surplus or inner-size mismatch
// refused.
#include <gtest/gtest.h>

#include <functional>

#include "openrgb/sdk_bytes.h"
#include "openrgb/sdk_controller_block.h"
#include "openrgb/sdk_requests.h"
#include "tests/openrgb/sdk_payloads.h"

namespace tessel::openrgb {
namespace {

std::vector<uint8_t> LedsPayload(uint16_t n, bool zone) {
    ByteWriter w;
    w.U32(0);
    if (zone) w.U32(0);
    w.U16(n);
    for (uint16_t i = 0; i < n; ++i) w.U32(0x010203u * i);
    return Sized(w);
}

// Every prefix of a valid payload, and the payload with one more byte, must be refused.
void ExpectEveryCutRefused(const std::vector<uint8_t>& payload,
                           const std::function<bool(std::span<const uint8_t>)>& decodes) {
    ASSERT_TRUE(decodes(payload));
    for (std::size_t cut = 0; cut < payload.size(); ++cut)
        EXPECT_FALSE(decodes(std::span<const uint8_t>(payload).first(cut))) << "cut at " << cut;
    std::vector<uint8_t> longer = payload;
    longer.push_back(0);
    EXPECT_FALSE(decodes(longer)) << "one byte more";
}

TEST(SdkRequests, WholeRequestsDecodeFieldByField) {
    const auto leds = DecodeUpdateLeds(LedsPayload(3, false));
    ASSERT_TRUE(leds);
    EXPECT_EQ(leds->colours, (std::vector<SdkColour>{0, 0x010203, 0x020406}));

    const auto zone = DecodeUpdateZoneLeds(LedsPayload(2, true));
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->zone, 0u);
    EXPECT_EQ(zone->colours.size(), 2u);

    const std::vector<uint8_t> single = {0x07, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0};
    const auto one = DecodeUpdateSingleLed(single);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->led, 7);
    EXPECT_EQ(one->colour, 0xCCBBAAu);

    EXPECT_EQ(DecodeU32Payload(std::vector<uint8_t>{5, 0, 0, 0}), 5u);
    EXPECT_FALSE(DecodeU32Payload(std::vector<uint8_t>{}));
    EXPECT_FALSE(DecodeU32Payload(std::vector<uint8_t>{5, 0, 0}));
}

TEST(SdkRequests, EveryTruncationAndSurplusIsRefused) {
    ExpectEveryCutRefused(LedsPayload(4, false), [](auto p) { return DecodeUpdateLeds(p).has_value(); });
    ExpectEveryCutRefused(LedsPayload(4, true), [](auto p) { return DecodeUpdateZoneLeds(p).has_value(); });
    ExpectEveryCutRefused({1, 0, 0, 0, 1, 2, 3, 0}, [](auto p) { return DecodeUpdateSingleLed(p).has_value(); });
    SdkMode mode;
    mode.name = "Wave";
    mode.colours = {1, 2};
    for (uint32_t version : {0u, 3u, 5u})
        ExpectEveryCutRefused(ModePayload(1, mode, version),
                              [version](auto p) { return DecodeUpdateMode(p, version).has_value(); });
}

TEST(SdkRequests, CountsAndInnerSizesThatLieAreRefused) {
    // A colour count larger than the bytes there.
    std::vector<uint8_t> lying = LedsPayload(2, false);
    lying[4] = 0xFF;
    lying[5] = 0xFF;
    EXPECT_FALSE(DecodeUpdateLeds(lying));
    // An inner size that is not the payload's.
    std::vector<uint8_t> sized = LedsPayload(2, false);
    sized[0] += 1;
    EXPECT_FALSE(DecodeUpdateLeds(sized));
    // A mode block whose string length runs past the payload.
    SdkMode mode;
    mode.name = "Wave";
    std::vector<uint8_t> mp = ModePayload(0, mode, 5);
    mp[8] = 0xFF;
    EXPECT_FALSE(DecodeUpdateMode(mp, 5));
    // The mode's colour count past the bytes.
    std::vector<uint8_t> colours = ModePayload(0, mode, 5);
    colours[colours.size() - 2] = 0x10;
    EXPECT_FALSE(DecodeUpdateMode(colours, 5));
}

}  // namespace
}  // namespace tessel::openrgb
