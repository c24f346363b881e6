// One connection: version agreement, answers to the device list and data requests, changes checked against the
// device, unknown packets skipped by their size, and the stream closed for a wrong magic or an oversized
// payload, however the bytes arrive.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "openrgb/sdk_bytes.h"
#include "openrgb/sdk_connection.h"
#include "openrgb/sdk_controller_block.h"
#include "tests/openrgb/sdk_payloads.h"

namespace tessel::openrgb {
namespace {

// The id keeps its default, and tests that need another set it themselves. Wave's speed runs from
// 5 down to 0, so a range check has to cope with a minimum above the maximum; Direct is there as a
// second mode, so that index 2 is the first one missing.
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
    d.zone = {"Keys", 1, 3, {0, 1, 2}, ""};
    d.leds = {{"A", 0}, {"B", 1}, {"C", 2}};
    d.colours = {0, 0, 0};
    return d;
}

std::vector<uint8_t> U32(uint32_t v) {
    ByteWriter w;
    w.U32(v);
    return w.Bytes();
}

// The payload starts with its own size, written as 0 here and filled in by Sized once the colours
// are in. The count is that of the colours given, so a test can send more than the device has
// LEDs.
std::vector<uint8_t> LedsPayload(std::vector<SdkColour> colours) {
    ByteWriter w;
    w.U32(0);
    w.U16(static_cast<uint16_t>(colours.size()));
    for (SdkColour c : colours) w.U32(c);
    return Sized(w);
}

// Replies and commands pile up over several calls of Send, so a test that looks at one answer has
// to clear the replies first.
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
    for (uint32_t asked : {0u, 1u, 3u, 5u}) {
        Exchange x;
        ASSERT_EQ(x.Send(Packet(0, kRequestProtocolVersion, U32(asked)), &device), Connection::Outcome::Open);
        // The server names its own highest version whatever was asked; the agreed version shows
        // only in Version() and in the layout of later blocks.
        EXPECT_EQ(x.replies, Packet(0, kRequestProtocolVersion, U32(6)));
        EXPECT_EQ(x.connection.Version(), asked);
        x.replies.clear();
        x.Send(Packet(0, kRequestControllerData, U32(asked)), &device);
        EXPECT_EQ(x.replies, Packet(0, kRequestControllerData, EncodeControllerBlock(device, asked)));
    }
    // A client that never negotiated gets at most version 5: ids and acknowledgements need the agreement.
    Exchange never;
    // The client asks for version 6 in the data request alone and gets the layout of version 5.
    never.Send(Packet(0, kRequestControllerData, U32(6)), &device);
    EXPECT_EQ(never.replies, Packet(0, kRequestControllerData, EncodeControllerBlock(device, 5)));
}

std::vector<uint8_t> Ack(uint32_t device, uint32_t id, AckStatus status) {
    ByteWriter w;
    w.U32(id);
    w.U32(static_cast<uint32_t>(status));
    return Packet(device, kAck, w.Bytes());
}

std::vector<uint8_t> Text(std::string_view text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// Replies are compared as one run of bytes, so the order of the packets given here is part of what
// is checked.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> packets) {
    std::vector<uint8_t> out;
    for (const auto& p : packets) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The two texts given to the connection are the ones it later sends as server name and server host
// name.
struct Version6 : Exchange {
    Version6() : Exchange{Connection(ServerIdentity{"Tessel", "desk"}), {}, {}} {}
    // What the connection answered to packet, the replies then cleared.
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& packet, const SdkDevice* device) {
        replies.clear();
        Send(packet, device);
        // Only the replies are emptied; the commands stay, so a test can count them over all its
        // requests.
        return std::exchange(replies, {});
    }
};

TEST(SdkConnection, Version6NamesTheServerAnswersFlagsAndHostNameAndAcknowledgesEveryRequest) {
    SdkDevice device = Device();
    device.id = 7;
    // The largest possible number is asked as well: it must come down to 6 just as an equal
    // version does.
    for (uint32_t asked : {6u, 0xFFFFFFFFu}) {
        Version6 x;
        // The acknowledgement comes last, after the reply and the server's name.
        EXPECT_EQ(x.Answer(Packet(0, kRequestProtocolVersion, U32(asked)), &device),
                  Join({Packet(0, kRequestProtocolVersion, U32(6)), Packet(0, kServerName, Text("Tessel")),
                        Ack(0, kRequestProtocolVersion, AckStatus::Ok)}));
        EXPECT_EQ(x.connection.Version(), 6u);
    }
    Version6 x;
    x.Send(Packet(0, kRequestProtocolVersion, U32(6)), &device);
    EXPECT_EQ(x.Answer(Packet(0, kSetClientName, Text("OpenRGB 1.0")), &device), Ack(0, kSetClientName, AckStatus::Ok));
    EXPECT_EQ(x.connection.ClientName(), "OpenRGB 1.0");
    EXPECT_EQ(x.Answer(Packet(0, kSetClientHostName, Text("laptop")), &device),
              Join({Packet(0, kServerHostName, Text("desk")), Ack(0, kSetClientHostName, AckStatus::Ok)}));
    EXPECT_EQ(x.connection.ClientHostName(), "laptop");
    // The client asks for the device, log, profile and settings APIs and local status; only the first is granted.
    EXPECT_EQ(x.Answer(Packet(0, kSetClientFlags, U32(0x10017)), &device),
              Join({Packet(0, kServerFlagsReply, U32(1)), Ack(0, kSetClientFlags, AckStatus::Ok)}));
    // The flags are kept as the client sent them, not cut down to the one that was granted.
    EXPECT_EQ(x.connection.ClientFlags(), 0x10017u);
    // Two bytes are too short for a 32-bit value, so the request gets BadData and no flags reply.
    EXPECT_EQ(x.Answer(Packet(0, kSetClientFlags, std::vector<uint8_t>{1, 0}), &device),
              Ack(0, kSetClientFlags, AckStatus::BadData));
    EXPECT_EQ(x.Answer(Packet(0, 4242, std::vector<uint8_t>(9, 0xEE)), &device), Ack(0, 4242, AckStatus::Unsupported));
    EXPECT_EQ(x.Answer(Packet(0, kRequestRescanDevices), &device), Ack(0, kRequestRescanDevices, AckStatus::Ok));

    // Below version 6 the same packets get no acknowledgement, and flags and host name are not known.
    Exchange old;
    old.Send(Packet(0, kRequestProtocolVersion, U32(5)), &device);
    // The answer to the version request is dropped, so the empty check below covers just the three
    // packets after it.
    old.replies.clear();
    old.Send(Packet(0, kSetClientFlags, U32(1)), &device);
    old.Send(Packet(0, kSetClientHostName, Text("laptop")), &device);
    old.Send(Packet(0, kSetClientName, Text("x")), &device);
    EXPECT_TRUE(old.replies.empty());
}

TEST(SdkConnection, Version6NamesTheDeviceByItsIdAndTellsWhatBecameOfEachRequest) {
    SdkDevice device = Device();
    device.id = 7;
    Version6 x;
    x.Send(Packet(0, kRequestProtocolVersion, U32(6)), &device);
    // From version 6 on, the count is followed by the id of each device, here 1 and then 7; with
    // no device the answer is the 0 alone.
    ByteWriter count;
    count.U32(1);
    count.U32(7);
    EXPECT_EQ(
        x.Answer(Packet(0, kRequestControllerCount), &device),
        Join({Packet(0, kRequestControllerCount, count.Bytes()), Ack(0, kRequestControllerCount, AckStatus::Ok)}));
    EXPECT_EQ(x.Answer(Packet(0, kRequestControllerCount), nullptr),
              Join({Packet(0, kRequestControllerCount, U32(0)), Ack(0, kRequestControllerCount, AckStatus::Ok)}));
    // The data request's payload is not read: the block has version 6.
    EXPECT_EQ(x.Answer(Packet(7, kRequestControllerData, U32(3)), &device),
              Join({Packet(7, kRequestControllerData, EncodeControllerBlock(device, 6)),
                    Ack(7, kRequestControllerData, AckStatus::Ok)}));
    EXPECT_EQ(x.Answer(Packet(0, kRequestControllerData), &device), Ack(0, kRequestControllerData, AckStatus::BadId))
        << "index 0 is not the device's id";
    // The same id is refused once the keyboard is away.
    EXPECT_EQ(x.Answer(Packet(7, kRequestControllerData), nullptr), Ack(7, kRequestControllerData, AckStatus::BadId));

    EXPECT_EQ(x.Answer(Packet(7, kUpdateLeds, LedsPayload({1, 2, 3})), &device), Ack(7, kUpdateLeds, AckStatus::Ok));
    EXPECT_EQ(x.Answer(Packet(0, kUpdateLeds, LedsPayload({1, 2, 3})), &device), Ack(0, kUpdateLeds, AckStatus::BadId));
    EXPECT_EQ(x.Answer(Packet(7, kUpdateLeds, LedsPayload({1, 2, 3, 4})), &device),
              Ack(7, kUpdateLeds, AckStatus::BadData));
    // Mode blocks have no value from version 6 on; the mode keeps the device's own number.
    SdkMode wave = device.modes[0];
    // Speed 2 lies within 5 to 0 and is accepted; the 9 set further down lies outside and is
    // refused.
    wave.speed = 2;
    EXPECT_EQ(x.Answer(Packet(7, kSaveMode, ModePayload(0, wave, 6)), &device), Ack(7, kSaveMode, AckStatus::Ok));
    EXPECT_EQ(x.Answer(Packet(7, kUpdateMode, ModePayload(0, wave, 5)), &device),
              Ack(7, kUpdateMode, AckStatus::BadData))
        << "a block laid out for version 5 does not read at 6";
    wave.speed = 9;
    EXPECT_EQ(x.Answer(Packet(7, kUpdateMode, ModePayload(0, wave, 6)), &device),
              Ack(7, kUpdateMode, AckStatus::BadData));
    // Just the accepted colours and the accepted save became commands; a refused request leaves
    // nothing behind.
    ASSERT_EQ(x.commands.size(), 2u);
    EXPECT_EQ(x.commands[1].kind, Command::Kind::SaveMode);
    // The block carried no value, so the 2 was filled in from the device's own mode.
    EXPECT_EQ(x.commands[1].mode.value, 2);
    EXPECT_EQ(x.commands[1].mode.speed, 2u);

    // The keyboard is fixed: zone sizes, segments, hiding and configuration are refused; a zone may only follow
    // the device's mode.
    for (uint32_t id : {1000u, 1001u, 1002u, 1003u, 1004u, 1005u, 1130u, 1131u})
        EXPECT_EQ(x.Answer(Packet(7, id, std::vector<uint8_t>(8, 0)), &device), Ack(7, id, AckStatus::NotAllowed))
            << id;
    ByteWriter follow;
    // Twelve bytes in all: this size, the zone index and the mode, where -1 means following the
    // device.
    follow.U32(12);
    follow.I32(0);
    follow.I32(-1);
    EXPECT_EQ(x.Answer(Packet(7, kUpdateZoneMode, follow.Bytes()), &device), Ack(7, kUpdateZoneMode, AckStatus::Ok));
    ByteWriter own;
    own.U32(0);
    own.I32(0);
    own.I32(0);
    // The mode block is well formed, so the answer is NotAllowed and not BadData: the request is
    // understood but refused.
    EncodeMode(own, device.modes[0], 6);
    EXPECT_EQ(x.Answer(Packet(7, kUpdateZoneMode, Sized(own)), &device),
              Ack(7, kUpdateZoneMode, AckStatus::NotAllowed));
    ByteWriter lying;
    // Only 12 bytes are really there, so the stated 40 must be found out before anything is read
    // by it.
    lying.U32(40);  // an inner size beyond the payload
    lying.I32(0);
    lying.I32(-1);
    EXPECT_EQ(x.Answer(Packet(7, kUpdateZoneMode, lying.Bytes()), &device),
              Ack(7, kUpdateZoneMode, AckStatus::BadData));
    // Even the accepted zone request adds no command, as the zone follows the device already.
    EXPECT_EQ(x.commands.size(), 2u);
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
    // Below version 6 the device is named by its index, and with one keyboard only index 0 exists.
    x.Send(Packet(1, kRequestControllerData), &device);
    EXPECT_TRUE(x.replies.empty()) << "no data for a device that is not there";
}

TEST(SdkConnection, ChangesAreCheckedAgainstTheDevice) {
    const SdkDevice device = Device();
    Exchange x;
    // Agreeing on version 5 first fixes the layout in which the mode blocks below are read.
    x.Send(Packet(0, kRequestProtocolVersion, U32(5)), &device);
    x.Send(Packet(0, kUpdateLeds, LedsPayload({1, 2, 3})), &device);
    x.Send(Packet(0, kUpdateLeds, LedsPayload({1, 2, 3, 4})), &device);  // more colours than LEDs
    // The payload is the LED index and then the colour, both 32 bits little-endian: LED 2 gets
    // 0x090909.
    x.Send(Packet(0, kUpdateSingleLed, std::vector<uint8_t>{0x02, 0, 0, 0, 9, 9, 9, 0}), &device);
    x.Send(Packet(0, kUpdateSingleLed, std::vector<uint8_t>{0x03, 0, 0, 0, 9, 9, 9, 0}), &device);  // past the last LED
    // As a signed number this index is -1, which a check against the LED count alone would let
    // through.
    x.Send(Packet(0, kUpdateSingleLed, std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 9, 9, 9, 0}), &device);  // negative
    x.Send(Packet(0, kUpdateLeds, LedsPayload({1})), nullptr);  // device away
    SdkMode wave = device.modes[0];
    wave.speed = 2;
    wave.brightness = 4;
    wave.direction = kDirectionRight;
    x.Send(Packet(0, kUpdateMode, ModePayload(0, wave, 5)), &device);
    // 6 lies just outside the range of 5 to 0; the mode is otherwise the one accepted before, so
    // the speed alone causes the refusal.
    SdkMode tooFast = wave;
    tooFast.speed = 6;
    x.Send(Packet(0, kSaveMode, ModePayload(0, tooFast, 5)), &device);
    SdkMode renamed = wave;
    // The index still names Wave, so a block with another name does not fit the device's mode.
    renamed.name = "Ripple";
    x.Send(Packet(0, kUpdateMode, ModePayload(0, renamed, 5)), &device);
    x.Send(Packet(0, kUpdateMode, ModePayload(2, wave, 5)), &device);  // no mode 2
    x.Send(Packet(0, kSetCustomMode), &device);

    // Of the eleven changes sent, four pass: all LEDs, the single LED, the mode and the custom
    // mode. Their order is the order of sending.
    ASSERT_EQ(x.commands.size(), 4u);
    EXPECT_EQ(x.commands[0].kind, Command::Kind::SetColours);
    EXPECT_EQ(x.commands[0].colours, (std::vector<std::pair<uint32_t, SdkColour>>{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(x.commands[1].colours, (std::vector<std::pair<uint32_t, SdkColour>>{{2, 0x090909}}));
    EXPECT_EQ(x.commands[2].kind, Command::Kind::UpdateMode);
    EXPECT_EQ(x.commands[2].mode, wave);
    EXPECT_EQ(x.commands[3].kind, Command::Kind::SetCustomMode);
    // Only the sizes are compared, because the version reply carries the server's 6 and not the 5
    // given here.
    EXPECT_TRUE(x.replies.size() == Packet(0, kRequestProtocolVersion, U32(5)).size()) << "changes get no reply";
}

TEST(SdkConnection, ModeBlocksOfAClientThatNeverNegotiatedAreReadAtTheVersionItAskedDataIn) {
    const SdkDevice device = Device();
    Exchange x;
    // Without a version request, the version in this data request decides how later mode blocks
    // are read. Version 3 is the first with brightness, so a lower reading would lose the 2
    // checked below.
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
    // Each byte comes in a call of its own, so the connection has to keep a part of a header
    // between calls and skip the 300 unknown bytes by count before the second packet can be found.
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
    // The header alone closes the stream: one byte over the limit is refused without waiting for
    // any payload.
    const auto header = EncodeHeader({0, kUpdateLeds, kMaxPayload + 1});
    EXPECT_EQ(oversized.Send(std::vector<uint8_t>(header.begin(), header.end()), &device), Connection::Outcome::Close);
    Exchange largest;
    // A payload of exactly the limit is allowed, so the connection stays open and waits for it.
    const auto fits = EncodeHeader({0, 4242, kMaxPayload});
    EXPECT_EQ(largest.Send(std::vector<uint8_t>(fits.begin(), fits.end()), &device), Connection::Outcome::Open);
}

}  // namespace
}  // namespace tessel::openrgb
