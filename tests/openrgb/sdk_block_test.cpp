// The controller data block at every version, against bytes computed by hand from the protocol description.
#include <gtest/gtest.h>

#include "openrgb/sdk_connection.h"
#include "openrgb/sdk_controller_block.h"
#include "openrgb/sdk_protocol.h"

namespace tessel::openrgb {
namespace {

// "Direct" with brightness 0..100; one 2 x 2 zone [[0, 1], [2, empty]]; LEDs A, B, C red, green, blue.
SdkDevice SmallDevice() {
    // Small enough to encode by hand, yet it has an empty text, an empty map cell and three
    // different colours, so a wrong length or byte order would show.
    SdkDevice d;
    d.name = "K";
    d.vendor = "V";
    d.description = "D";
    d.version = "1";
    d.serial = "";
    d.location = "L";
    SdkMode direct;
    direct.name = "Direct";
    direct.flags = kModeHasPerLedColour | kModeHasBrightness;
    direct.brightnessMax = 100;
    direct.brightness = 100;
    direct.colourMode = kColourModePerLed;
    d.modes = {direct};
    // The map goes row by row, and the empty cell is written as FFFFFFFF.
    d.zone = {"Keys", 2, 2, {0, 1, 2, kNoLedInCell}, ""};
    d.leds = {{"A", 0}, {"B", 1}, {"C", 2}};
    // Red sits in the lowest byte: 0x0000FF is written as FF 00 00 00.
    d.colours = {0x0000FF, 0x00FF00, 0xFF0000};
    return d;
}

// Characters that are not hex digits are dropped, so spaces may group the fields freely; an odd
// digit at the end is dropped too, which is why the tests also check the size of the result.
std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(SdkControllerBlock, Version5MatchesTheHandComputedBytes) {
    // Numbers are little-endian, and each text has a 16-bit length that counts its ending zero:
    // "K" is 0200 4B00 and the empty serial 0100 00. The map length 1800 is 24 bytes, for height,
    // width and four cells of four bytes.
    const std::vector<uint8_t> expected =
        Hex("C7000000 05000000 02004B00 02005600 02004400 02003100 010000 02004C00"
            "0100 00000000 0700446972656374 00 00000000 30000000 00000000 00000000"
            "00000000 64000000 00000000 00000000 00000000 64000000 00000000 01000000 0000"
            "0100 05004B65797300 02000000 03000000 03000000 03000000"
            "1800 02000000 02000000 00000000 01000000 02000000 FFFFFFFF 0000 00000000"
            "0300 02004100 00000000 02004200 01000000 02004300 02000000"
            "0300 FF000000 00FF0000 0000FF00 0000 00000000");
    ASSERT_EQ(expected.size(), 199u);
    EXPECT_EQ(EncodeControllerBlock(SmallDevice(), 5), expected);
}

// Version 6: no mode value and no LED values; the zone follows the device's mode (-1), has no modes of its own
// and an empty display name; the device ends with its empty display name and an empty configuration text.
const char* const kVersion6Block =
    "C8000000 05000000 02004B00 02005600 02004400 02003100 010000 02004C00"
    "0100 00000000 0700446972656374 00 30000000 00000000 00000000"
    "00000000 64000000 00000000 00000000 00000000 64000000 00000000 01000000 0000"
    "0100 05004B65797300 02000000 03000000 03000000 03000000"
    "1800 02000000 02000000 00000000 01000000 02000000 FFFFFFFF 0000 00000000"
    "FFFFFFFF 0000 010000"
    "0300 02004100 02004200 02004300"
    "0300 FF000000 00FF0000 0000FF00 0000 00000000 010000 01000000 00";

TEST(SdkControllerBlock, Version6MatchesTheHandComputedBytes) {
    const std::vector<uint8_t> expected = Hex(kVersion6Block);
    // Against the 199 bytes of version 5, the mode value (4) and three LED values (12) go, while
    // the zone gains 9 bytes and the device 8: 199 - 16 + 17 = 200.
    ASSERT_EQ(expected.size(), 200u);
    EXPECT_EQ(EncodeControllerBlock(SmallDevice(), 6), expected);
}

TEST(SdkControllerBlock, PushedChangesCarryTheColoursOrTheBlockWithoutItsSize) {
    SdkDevice d = SmallDevice();
    d.id = 3;
    // The payload is 0x16 = 22 bytes: its own size (4), the reason (4), the colour count (2) and
    // three colours (12).
    EXPECT_EQ(SignalUpdatePacket(d, UpdateReason::Leds), Hex("4F524742 03000000 7E040000 16000000"
                                                             "16000000 00000000 0300 FF000000 00FF0000 0000FF00"));
    const std::vector<uint8_t> block = Hex(kVersion6Block);
    // 0xCC is 204: the size and the reason take 8 bytes, and the block without its first four
    // bytes takes 196.
    std::vector<uint8_t> expected = Hex("4F524742 03000000 7E040000 CC000000 CC000000 02000000");
    expected.insert(expected.end(), block.begin() + 4, block.end());
    EXPECT_EQ(SignalUpdatePacket(d, UpdateReason::Save), expected);
}

TEST(SdkControllerBlock, EachVersionHasItsSizeAndStartsWithIt) {
    // The step of 12 bytes at version 3 is the three brightness values of the one mode, four bytes
    // each.
    const std::pair<uint32_t, std::size_t> sizes[] = {{0, 171}, {1, 175}, {2, 175}, {3, 187},
                                                      {4, 189}, {5, 199}, {6, 200}};
    for (const auto& [version, size] : sizes) {
        const std::vector<uint8_t> block = EncodeControllerBlock(SmallDevice(), version);
        EXPECT_EQ(block.size(), size) << "version " << version;
        ASSERT_GE(block.size(), 4u);
        // Comparing the two low bytes of the size is enough for blocks this small.
        EXPECT_EQ(block[0] | (block[1] << 8), static_cast<int>(size)) << "version " << version;
    }
}

TEST(SdkControllerBlock, ModeBlocksReadBackAtEveryVersion) {
    SdkMode mode;
    mode.name = "Breathing";
    mode.value = 10;
    mode.flags = kModeHasSpeed | kModeHasBrightness | kModeHasModeSpecificColour;
    // The speed range runs downwards, from 5 at the minimum to the default 0 at the maximum, and
    // must come back unswapped.
    mode.speedMin = 5;
    mode.brightnessMax = 5;
    mode.coloursMin = mode.coloursMax = 1;
    mode.speed = 3;
    mode.brightness = 4;
    mode.colourMode = kColourModeSpecific;
    mode.colours = {0x123456};
    for (uint32_t version = 0; version <= kHighestVersion; ++version) {
        ByteWriter w;
        EncodeMode(w, mode, version);
        ByteReader r(w.Bytes());
        SdkMode read;
        ASSERT_TRUE(DecodeMode(r, read, version)) << version;
        SdkMode expected = mode;
        // Brightness travels only from version 3 on, so an older block leaves the defaults in the
        // mode read.
        if (version < 3) expected.brightnessMax = expected.brightness = 0;
        if (version >= 6) expected.value = 0;  // modes are named by their index from version 6 on
        EXPECT_EQ(read, expected) << version;
        EXPECT_EQ(r.Left(), 0u);
        // Cut anywhere, the block fails to read.
        for (std::size_t cut = 0; cut < w.Bytes().size(); ++cut) {
            ByteReader shortReader(std::span<const uint8_t>(w.Bytes()).first(cut));
            SdkMode partial;
            EXPECT_FALSE(DecodeMode(shortReader, partial, version)) << "version " << version << " cut " << cut;
        }
    }
}

TEST(SdkControllerBlock, ConsistencyCatchesWhatWouldCrashAClient) {
    EXPECT_TRUE(IsConsistent(SmallDevice()));
    // Each case starts again from the consistent device, so only the one change can be the cause
    // of a refusal.
    SdkDevice d = SmallDevice();
    d.colours.pop_back();
    EXPECT_FALSE(IsConsistent(d)) << "a colour per LED";
    d = SmallDevice();
    d.activeMode = 1;
    EXPECT_FALSE(IsConsistent(d)) << "active mode past the modes";
    d = SmallDevice();
    // The LEDs are 0 to 2, so 3 is the first index past them.
    d.zone.map[3] = 3;
    EXPECT_FALSE(IsConsistent(d)) << "a map cell past the LEDs";
    d = SmallDevice();
    // A width of 3 asks for 2 x 3 = 6 cells while the map still has 4.
    d.zone.width = 3;
    EXPECT_FALSE(IsConsistent(d)) << "map size not height x width";
}

TEST(SdkHeader, EncodesAndDecodesAndRefusesAWrongMagic) {
    const auto bytes = EncodeHeader({2, 1050, 0x01020304});
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), Hex("4F524742 02000000 1A040000 04030201"));
    EXPECT_EQ(DecodeHeader(bytes), (Header{2, 1050, 0x01020304}));
    auto wrong = bytes;
    wrong[3] = 'C';
    EXPECT_FALSE(DecodeHeader(wrong));
    // A partial magic can be judged before the whole header is there, which lets a connection
    // close at the first wrong byte.
    EXPECT_TRUE(MagicPrefixMatches(std::vector<uint8_t>{'O', 'R'}));
    EXPECT_FALSE(MagicPrefixMatches(std::vector<uint8_t>{'O', 'X'}));
}

}  // namespace
}  // namespace tessel::openrgb
