// One connection: version agreement, answers to the device list and data requests, changes checked against the
// device, unknown packets skipped by their size, and the stream closed for a wrong magic or an oversized
// payload, however the bytes arrive.
#include <gtest/gtest.h>

#include "openrgb/sdk_bytes.h"
#include "openrgb/sdk_connection.h"
#include "openrgb/sdk_controller_block.h"

namespace tessel::openrgb {
namespace {

SdkDevice Device() {
    SdkDevice d;
    d.name = "Keyboard";
    SdkMode wave;
    wave.name = "Wave";
    wave.value = 2;
    wave.flags = kModeHasSpeed | kModeHasBrightness | kModeHasDirectionLR;
    wave.speedMin = 5;
    wave.brightnessMax = 5;
    SdkMode direct;
    direct.name = "Direct";
    direct.value = 5;
    direct.flags = kModeHasPerLedColour;
    direct.colourMode = kColourModePerLed;
    d.modes = {wave, direct};
    d.zone = {"Keys", 1, 3, {0, 1, 2}};
    d.leds = {{"A", 0}, {"B", 1}, {"C", 2}};
    d.colours = {0, 0, 0};
    return d;
}

std::vector<uint8_t> U32(uint32_t v) {
    ByteWriter w;
    w.U32(v);
    return w.Bytes();
}

std::vector<uint8_t> Sized(ByteWriter w) {
    w.PatchU32(0, static_cast<uint32_t>(w.Size()));
    return w.Bytes();
}

std::vector<uint8_t> LedsPayload(std::vector<SdkColour> colours) {
    ByteWriter w;
    w.U32(0);
    w.U16(static_cast<uint16_t>(colours.size()));
    for (SdkColour c : colours) w.U32(c);
    return Sized(w);
}

std::vector<uint8_t> ModePayload(int32_t index, const SdkMode& mode, uint32_t version) {
    ByteWriter w;
    w.U32(0);
    w.I32(index);
    EncodeMode(w, mode, version);
    return Sized(w);
}

struct Exchange {
    Connection connection;
    std::vector<uint8_t> replies;
    std::vector<Command> commands;
    Connection::Outcome Send(const std::vector<uint8_t>& bytes, const SdkDevice* device) {
        return connection.Receive(bytes, device, replies, commands);
    }
};

TEST(SdkConnection, VersionIsTheLowerOfBothAndTheDataBlockFollowsTheRequest) {
    const SdkDevice device = Device();
    for (uint32_t asked : {0u, 1u, 3u, 5u, 6u, 0xFFFFFFFFu}) {
        Exchange x;
        ASSERT_EQ(x.Send(Packet(0, kRequestProtocolVersion, U32(asked)), &device), Connection::Outcome::Open);
        EXPECT_EQ(x.replies, Packet(0, kRequestProtocolVersion, U32(kHighestVersion)));
        EXPECT_EQ(x.connection.Version(), std::min(asked, kHighestVersion));
        x.replies.clear();
        x.Send(Packet(0, kRequestControllerData, U32(asked)), &device);
        EXPECT_EQ(x.replies, Packet(0, kRequestControllerData,
                                    EncodeControllerBlock(device, std::min(asked, kHighestVersion))));
    }
}

TEST(SdkConnection, CountAndDataFollowThePresenceOfTheDevice) {
    const SdkDevice device = Device();
    Exchange x;
    x.Send(Packet(0, kRequestControllerCount), &device);
    EXPECT_EQ(x.replies, Packet(0, kRequestControllerCount, U32(1)));
    x.replies.clear();
    x.Send(Packet(0, kRequestControllerCount), nullptr);
    EXPECT_EQ(x.replies, Packet(0, kRequestControllerCount, U32(0)));
    x.replies.clear();
    x.Send(Packet(0, kRequestControllerData), nullptr);
    x.Send(Packet(1, kRequestControllerData), &device);
    EXPECT_TRUE(x.replies.empty()) << "no data for a device that is not there";
}

TEST(SdkConnection, ChangesAreCheckedAgainstTheDevice) {
    const SdkDevice device = Device();
    Exchange x;
    x.Send(Packet(0, kRequestProtocolVersion, U32(5)), &device);
    x.Send(Packet(0, kUpdateLeds, LedsPayload({1, 2, 3})), &device);
    x.Send(Packet(0, kUpdateLeds, LedsPayload({1, 2, 3, 4})), &device);     // more colours than LEDs
    x.Send(Packet(0, kUpdateSingleLed, std::vector<uint8_t>{0x02, 0, 0, 0, 9, 9, 9, 0}), &device);
    x.Send(Packet(0, kUpdateSingleLed, std::vector<uint8_t>{0x03, 0, 0, 0, 9, 9, 9, 0}), &device);  // past the last LED
    x.Send(Packet(0, kUpdateSingleLed, std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 9, 9, 9, 0}), &device);  // negative
    x.Send(Packet(0, kUpdateLeds, LedsPayload({1})), nullptr);                        // device away
    SdkMode wave = device.modes[0];
    wave.speed = 2;
    wave.brightness = 4;
    wave.direction = kDirectionRight;
    x.Send(Packet(0, kUpdateMode, ModePayload(0, wave, 5)), &device);
    SdkMode tooFast = wave;
    tooFast.speed = 6;
    x.Send(Packet(0, kSaveMode, ModePayload(0, tooFast, 5)), &device);
    SdkMode renamed = wave;
    renamed.name = "Ripple";
    x.Send(Packet(0, kUpdateMode, ModePayload(0, renamed, 5)), &device);
    x.Send(Packet(0, kUpdateMode, ModePayload(2, wave, 5)), &device);  // no mode 2
    x.Send(Packet(0, kSetCustomMode), &device);

    ASSERT_EQ(x.commands.size(), 4u);
    EXPECT_EQ(x.commands[0].kind, Command::Kind::SetColours);
    EXPECT_EQ(x.commands[0].colours, (std::vector<std::pair<uint32_t, SdkColour>>{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(x.commands[1].colours, (std::vector<std::pair<uint32_t, SdkColour>>{{2, 0x090909}}));
    EXPECT_EQ(x.commands[2].kind, Command::Kind::UpdateMode);
    EXPECT_EQ(x.commands[2].mode, wave);
    EXPECT_EQ(x.commands[3].kind, Command::Kind::SetCustomMode);
    EXPECT_TRUE(x.replies.size() == Packet(0, kRequestProtocolVersion, U32(5)).size()) << "changes get no reply";
}

TEST(SdkConnection, ModeBlocksOfAClientThatNeverNegotiatedAreReadAtTheVersionItAskedDataIn) {
    const SdkDevice device = Device();
    Exchange x;
    x.Send(Packet(0, kRequestControllerData, U32(3)), &device);
    SdkMode wave = device.modes[0];
    wave.brightness = 2;
    x.Send(Packet(0, kUpdateMode, ModePayload(0, wave, 3)), &device);
    ASSERT_EQ(x.commands.size(), 1u);
    EXPECT_EQ(x.commands[0].mode.brightness, 2u);
}

TEST(SdkConnection, UnknownPacketsAreSkippedAndSplitPacketsJoined) {
    const SdkDevice device = Device();
    std::vector<uint8_t> stream = Packet(0, 4242, std::vector<uint8_t>(300, 0xEE));
    const std::vector<uint8_t> count = Packet(0, kRequestControllerCount);
    stream.insert(stream.end(), count.begin(), count.end());
    Exchange x;
    for (uint8_t byte : stream) ASSERT_EQ(x.Send({byte}, &device), Connection::Outcome::Open);
    EXPECT_EQ(x.replies, Packet(0, kRequestControllerCount, U32(1)));
}

TEST(SdkConnection, AWrongMagicOrAnOversizedPayloadCloses) {
    const SdkDevice device = Device();
    Exchange wrong;
    EXPECT_EQ(wrong.Send({'O', 'R', 'G', 'X'}, &device), Connection::Outcome::Close);
    Exchange firstByte;
    EXPECT_EQ(firstByte.Send({'G'}, &device), Connection::Outcome::Close) << "closed at the first wrong byte";
    Exchange oversized;
    const auto header = EncodeHeader({0, kUpdateLeds, kMaxPayload + 1});
    EXPECT_EQ(oversized.Send(std::vector<uint8_t>(header.begin(), header.end()), &device), Connection::Outcome::Close);
    Exchange largest;
    const auto fits = EncodeHeader({0, 4242, kMaxPayload});
    EXPECT_EQ(largest.Send(std::vector<uint8_t>(fits.begin(), fits.end()), &device), Connection::Outcome::Open);
}

}  // namespace
}  // namespace tessel::openrgb
