/*
 * Runs the keyboard commands against a simulated keyboard and checks both ends: the result the
 * caller gets and the reports or memory the keyboard holds afterwards. Each test builds its own
 * link and keyboard, so faults and stored data do not carry over. Failures are set up before the
 * command under test, either as error statuses or as replies cut to a given length. Keyboard state
 * is accessed under its lock, directly or through the two helpers below.
 */
#include "device/command_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "tests/support/sim_link.h"

namespace tessel {
namespace {

using test::MakeSimLink;

// Returns the reports by value, so a test can examine them after the lock is released.
std::vector<Report> Received(sim::SimKeyboard& keyboard) {
    std::lock_guard lock(keyboard.Lock());
    return keyboard.Received();
}

// Sets the count and the status under one lock, so the keyboard cannot answer with only half of
// the fault in place.
void FailNextReplies(sim::SimKeyboard& keyboard, int count, uint8_t status) {
    std::lock_guard lock(keyboard.Lock());
    keyboard.Faults().failStatusCount = count;
    keyboard.Faults().failStatus = status;
}

TEST(CommandSet, EveryRequestIsFramedWithItsCodeAndChecksum) {
    auto sim = MakeSimLink();
    std::array<uint8_t, kSettingsSize> settings{};
    ASSERT_EQ(ReadSettings(*sim.link, settings), kResultDone);
    ASSERT_EQ(BeginUpdate(*sim.link), kResultDone);
    ASSERT_EQ(EndUpdate(*sim.link), kResultDone);
    ASSERT_EQ(TestCommand(*sim.link), kResultDone);
    const auto received = Received(sim.keyboard);
    // Codes and lengths stand in the order of the calls above. Only the settings read announces
    // data, 44 bytes; the other three requests carry none.
    const uint8_t codes[] = {0x03, 0x01, 0x02, 0x0D};
    const uint8_t lengths[] = {44, 0, 0, 0};
    ASSERT_EQ(received.size(), 4u);
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i][0], 0x04);
        EXPECT_EQ(received[i][kReportCommandOffset], codes[i]);
        EXPECT_EQ(received[i][kReportLengthOffset], lengths[i]);
        EXPECT_EQ(received[i][kReportStatusOffset], 0);
        // The checksum is stored low byte first in bytes 1 and 2: 0x34 followed by 0x12 means
        // 0x1234.
        EXPECT_EQ(received[i][1] | (received[i][2] << 8), ReportChecksum(received[i]));
    }
}

TEST(CommandSet, SettingsRoundTripThroughTheKeyboard) {
    auto sim = MakeSimLink();
    std::array<uint8_t, kSettingsSize> settings{};
    ASSERT_EQ(ReadSettings(*sim.link, settings), kResultDone);
    settings[kSettingsActiveProfile] = 2;
    ASSERT_EQ(WriteSettings(*sim.link, settings), kResultDone);
    std::array<uint8_t, kSettingsSize> again{};
    ASSERT_EQ(ReadSettings(*sim.link, again), kResultDone);
    // Compares the whole block, so the write must keep the untouched bytes as well as the changed
    // profile.
    EXPECT_EQ(again, settings);
}

TEST(CommandSet, FailureStatusMapsToItsCode) {
    struct Case {
        uint8_t status;
        int result;
    };
    for (const Case c : {Case{0xFF, kResultStatusFF}, Case{0xFE, kResultStatusFE}}) {
        auto sim = MakeSimLink();
        // Three failing replies cover the three tries a command makes, so no retry can succeed and
        // hide the status.
        FailNextReplies(sim.keyboard, 3, c.status);
        EXPECT_EQ(BeginUpdate(*sim.link), c.result);
    }
}

// Every command against a reply cut short by the library: a read needs its status byte and every data byte it
// copies out, a write its status byte. A short reply fails the command, and the destination keeps what it held
// rather than the zeros the reply never carried.
TEST(CommandSet, AReplyShorterThanTheCommandNeedsFailsIt) {
    struct Case {
        const char* name;
        CommandCode command;
        std::size_t replyLength;
        int result;
    };
    // A reply has an 8-byte header with the status in its last byte, index 7. Settings need 8 + 44
    // = 52 bytes and a full chunk 8 + 56 = 64, so 51 and 63 each lack one data byte. A write needs
    // the header alone: 8 bytes pass and 7 do not.
    const Case cases[] = {
        {"settings without their last byte", CommandCode::ReadSettings, 51, kResultShortReply},
        {"settings whole", CommandCode::ReadSettings, 52, kResultDone},
        {"lighting without its last byte", CommandCode::ReadLighting, 63, kResultShortReply},
        {"key block chunk without its last byte", CommandCode::ReadKeyBlock, 63, kResultShortReply},
        {"macro chunk with only its header", CommandCode::ReadMacroArea, 8, kResultShortReply},
        {"default matrix chunk without its last byte", CommandCode::ReadDefaultMatrix, 63, kResultShortReply},
        {"settings write without its status byte", CommandCode::WriteSettings, 7, kResultShortReply},
        {"settings write with its status byte", CommandCode::WriteSettings, 8, kResultDone},
        {"begin-update echo only", CommandCode::BeginUpdate, 4, kResultShortReply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sim = MakeSimLink();
        std::array<uint8_t, kSettingsSize> factorySettings{};
        // Must come before CutRepliesTo(), which would shorten this read too. The result is the
        // data for the write case and the expected value for the whole read.
        ASSERT_EQ(ReadSettings(*sim.link, factorySettings), kResultDone);
        sim.CutRepliesTo(static_cast<uint8_t>(c.command), c.replyLength);
        // As large as the biggest destination used below. The 0xAA pattern tells an untouched
        // buffer from one overwritten with zeros.
        std::vector<uint8_t> out(kKeyBlockSize, 0xAA);
        int result = 0;
        switch (c.command) {
            case CommandCode::ReadSettings:
                result = ReadSettings(*sim.link, std::span<uint8_t, kSettingsSize>(out.data(), kSettingsSize));
                break;
            case CommandCode::ReadLighting:
                result = ReadLighting(*sim.link, std::span<uint8_t, kLightingReadSize>(out.data(), kLightingReadSize),
                                      kLightingRecordSize, 0);
                break;
            case CommandCode::ReadKeyBlock:
                result = ReadKeyBlock(*sim.link, std::span<uint8_t, kKeyBlockSize>(out.data(), kKeyBlockSize), 0);
                break;
            // 57 bytes need two chunks, but the cut reply already fails the first one.
            case CommandCode::ReadMacroArea: result = ReadMacroArea(*sim.link, std::span(out).first(57)); break;
            case CommandCode::ReadDefaultMatrix:
                result = ReadDefaultMatrix(*sim.link, std::span<uint8_t, kKeyBlockSize>(out.data(), kKeyBlockSize));
                break;
            case CommandCode::WriteSettings: result = WriteSettings(*sim.link, factorySettings); break;
            default: result = BeginUpdate(*sim.link); break;
        }
        EXPECT_EQ(result, c.result);
        // The write commands are never given this buffer, so for them the check holds by itself;
        // it matters for the reads.
        if (c.result == kResultShortReply) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xAA; }));
        } else if (c.command == CommandCode::ReadSettings) {
            EXPECT_TRUE(std::equal(factorySettings.begin(), factorySettings.end(), out.begin()));
        }
    }
}

TEST(CommandSet, AFailureStatusInAShortReplyStillGivesItsCode) {
    auto sim = MakeSimLink();
    FailNextReplies(sim.keyboard, 3, 0xFE);
    // The reply ends right before the data, so it still contains the status byte. The reported
    // failure must win over the missing data, which alone would give kResultShortReply.
    sim.CutRepliesTo(static_cast<uint8_t>(CommandCode::ReadSettings), kReportDataOffset);
    std::array<uint8_t, kSettingsSize> settings{};
    EXPECT_EQ(ReadSettings(*sim.link, settings), kResultStatusFE);
}

// Tests the values just outside the valid profiles 0 to 2. The empty list of reports shows that
// the profile is checked before anything is sent.
TEST(KeyBlock, ProfileThreeIsRefusedAndSendsNothing) {
    auto sim = MakeSimLink();
    std::array<uint8_t, kKeyBlockSize> block{};
    EXPECT_EQ(ReadKeyBlock(*sim.link, block, 3), kResultBadProfile);
    EXPECT_EQ(WriteKeyBlock(*sim.link, block, 3), kResultBadProfile);
    EXPECT_EQ(ReadKeyBlock(*sim.link, block, -1), kResultBadProfile);
    EXPECT_TRUE(Received(sim.keyboard).empty());
}

TEST(KeyBlock, ProfileTwoIsWrittenInNineChunksFrom1024) {
    auto sim = MakeSimLink();
    std::array<uint8_t, kKeyBlockSize> block{};
    // The values run from 0 to 255 and start again, so neighbouring chunks differ and a swapped or
    // misplaced one shows up when read back.
    std::iota(block.begin(), block.end(), 0);
    ASSERT_EQ(WriteKeyBlock(*sim.link, block, 2), kResultDone);
    const auto received = Received(sim.keyboard);
    ASSERT_EQ(received.size(), 9u);
    for (std::size_t i = 0; i < received.size(); ++i) {
        // Profile 2 starts at 2 * 512 = 1024. The 480 bytes make eight chunks of 56 and one of 32,
        // the last at 1024 + 448 = 1472.
        EXPECT_EQ(ReportAddress(received[i]), 1024 + 56 * i);
        EXPECT_EQ(received[i][kReportLengthOffset], i < 8 ? 56 : 32);
    }
    std::array<uint8_t, kKeyBlockSize> readBack{};
    ASSERT_EQ(ReadKeyBlock(*sim.link, readBack, 2), kResultDone);
    EXPECT_EQ(readBack, block);
}

TEST(KeyBlock, ShortLastChunkStillCarriesThePreviousChunksBytes) {
    auto sim = MakeSimLink();
    std::array<uint8_t, kKeyBlockSize> block{};
    std::fill(block.begin(), block.begin() + 448, 0x77);  // chunks 0..7
    std::fill(block.begin() + 448, block.end(), 0x11);    // the 32-byte last chunk
    ASSERT_EQ(WriteKeyBlock(*sim.link, block, 0), kResultDone);
    const Report last = Received(sim.keyboard).back();
    // Offset 31 is the last byte that belongs to the final chunk. Offsets 32 to 55, up to byte 63
    // of the report, are beyond its length.
    EXPECT_EQ(last[kReportDataOffset + 31], 0x11);
    EXPECT_EQ(last[kReportDataOffset + 32], 0x77);  // left over from chunk 7, and counted in the checksum
    EXPECT_EQ(last[63], 0x77);
    EXPECT_EQ(last[1] | (last[2] << 8), ReportChecksum(last));
}

// An empty transfer counts as done, so callers need no special case for having no macros.
TEST(MacroArea, ZeroCountSendsNothing) {
    auto sim = MakeSimLink();
    EXPECT_EQ(WriteMacroArea(*sim.link, {}), kResultDone);
    EXPECT_EQ(ReadMacroArea(*sim.link, {}), kResultDone);
    EXPECT_TRUE(Received(sim.keyboard).empty());
}

TEST(MacroArea, FiftySevenBytesGoAsFiftySixAndOne) {
    auto sim = MakeSimLink();
    std::vector<uint8_t> macros(57);
    // Starting at 1 leaves no zero among the 57 values, so a byte lost on the way differs from the
    // zero-filled buffer read into later.
    std::iota(macros.begin(), macros.end(), 1);
    ASSERT_EQ(WriteMacroArea(*sim.link, macros), kResultDone);
    const auto received = Received(sim.keyboard);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(ReportAddress(received[0]), 0);
    EXPECT_EQ(received[0][kReportLengthOffset], 56);
    EXPECT_EQ(ReportAddress(received[1]), 56);
    EXPECT_EQ(received[1][kReportLengthOffset], 1);
    std::vector<uint8_t> readBack(57);
    ASSERT_EQ(ReadMacroArea(*sim.link, readBack), kResultDone);
    EXPECT_EQ(readBack, macros);
}

TEST(MacroArea, FailingChunkEndsTheTransferAfterEarlierChunksWereStored) {
    auto sim = MakeSimLink();
    std::vector<uint8_t> macros(120, 0x5A);
    // The first chunk is answered; the second gets 0xFE three times.
    {
        // Only the status is set here and the failure count is left alone, so the write of 56
        // bytes that follows is still expected to succeed.
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().failStatus = 0xFE;
    }
    ASSERT_EQ(WriteMacroArea(*sim.link, std::span<const uint8_t>(macros).first(56)), kResultDone);
    FailNextReplies(sim.keyboard, 3, 0xFE);
    // A separate transfer that begins again at the start of the area. Its first chunk uses up the
    // three failing replies, and the status of the last try is returned.
    EXPECT_EQ(WriteMacroArea(*sim.link, macros), kResultStatusFE);
    std::lock_guard lock(sim.keyboard.Lock());
    EXPECT_EQ(sim.keyboard.Memory().macroArea[0], 0x5A);
    // The 120 bytes would take chunks of 56, 56 and 8. Four reports in total show that nothing was
    // sent after the chunk that failed.
    EXPECT_EQ(sim.keyboard.Received().size(), 1u + 3u);  // the stored chunk, then three tries of the next one
}

TEST(Lighting, ReadAlwaysCopiesFiftySixBytes) {
    auto sim = MakeSimLink();
    std::array<uint8_t, kLightingReadSize> out;
    out.fill(0xCC);
    // Asks for kLightingRecordSize bytes from address 42, yet the comparison below covers the
    // whole output buffer.
    ASSERT_EQ(ReadLighting(*sim.link, out, kLightingRecordSize, 42), kResultDone);
    std::lock_guard lock(sim.keyboard.Lock());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), sim.keyboard.Memory().lighting.begin() + 42));
}

TEST(Lighting, WriteAndKeyColoursReachTheirAddresses) {
    auto sim = MakeSimLink();
    const uint8_t brightness[] = {3};
    ASSERT_EQ(WriteLighting(*sim.link, brightness, 84 + 1), kResultDone);
    const uint8_t colour[] = {10, 20, 30};
    // Profile 2 and LED 61 with three bytes per LED give address 2 * 512 + 61 * 3 = 1207, so the
    // blue value 30 is stored at 1209.
    ASSERT_EQ(WriteKeyColours(*sim.link, colour, 2, 61), kResultDone);
    std::lock_guard lock(sim.keyboard.Lock());
    EXPECT_EQ(sim.keyboard.Memory().lighting[85], 3);
    const std::size_t at = 2 * 512 + 61 * 3;
    EXPECT_EQ(sim.keyboard.Memory().colours[at], 10);
    EXPECT_EQ(sim.keyboard.Memory().colours[at + 2], 30);
    EXPECT_EQ(ReportAddress(sim.keyboard.Received().back()), at);
}

TEST(DefaultMatrix, ReadInNineChunks) {
    auto sim = MakeSimLink();
    std::array<uint8_t, kKeyBlockSize> matrix{};
    ASSERT_EQ(ReadDefaultMatrix(*sim.link, matrix), kResultDone);
    std::lock_guard lock(sim.keyboard.Lock());
    // Compares with the keyboard's own memory, so the test does not depend on what the factory
    // matrix contains.
    EXPECT_EQ(matrix, sim.keyboard.Memory().defaultMatrix);
    EXPECT_EQ(sim.keyboard.Received().size(), 9u);
}

TEST(EnterBootMode, ReportHasZeroChecksumAndIsNotAnswered) {
    auto sim = MakeSimLink();
    EXPECT_EQ(EnterBootMode(*sim.link), 1);
    const auto received = Received(sim.keyboard);
    ASSERT_EQ(received.size(), 1u);
    // Starts as all zeros, which leaves the checksum in bytes 1 and 2 at 0. Since the whole report
    // is compared, any other byte that is set fails the test.
    Report expected{};
    expected[0] = 0x04;
    expected[3] = 0xEE;
    expected[4] = 0xEE;
    EXPECT_EQ(received[0], expected);
    EXPECT_TRUE(sim.keyboard.InBootMode());
}

}  // namespace
}  // namespace tessel
