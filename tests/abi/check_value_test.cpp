/*
 * Pins the two kinds of checksum used with the keyboard's commands. The check value adds up table
 * entries picked by the bytes of a selector, two words and the data, and is compared with a sum
 * built here step by step. The report checksum adds the bytes themselves and is stored in the
 * report it covers.
 */
#include "abi/check_value.h"

#include <gtest/gtest.h>

#include <set>

#include "device/command_report.h"

namespace tessel {
namespace {

TEST(CheckTable, HoldsTheAgreedDistinctValues) {
    const auto& table = CheckTable();
    // A set drops duplicates, so 256 entries mean that each byte value occurs exactly once in the
    // table.
    EXPECT_EQ(std::set<uint8_t>(table.begin(), table.end()).size(), 256u);
    EXPECT_EQ(table[0], 0x5B);
    EXPECT_EQ(table[1], 0xF8);  // 0x9D + 0x5B
    EXPECT_EQ(table[255], static_cast<uint8_t>(255 * 0x9D + 0x5B));
}

TEST(Selector, CommandInterfaceBytes) {
    const Selector expected{15, 0, 0, 0, 0x45, 0x0C, 0x2E, 0x67, 0x1C, 0xFF, 0x92, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(CommandSelector(), expected);
    EXPECT_EQ(ConsumerSelector()[8], 0x0C);
    EXPECT_EQ(StatusSelector()[10], 0x89);
}

TEST(CheckValue, SumsSelectorCallbackTagAndDataInTableValues) {
    const auto& t = CheckTable();
    const Selector s = CommandSelector();
    uint32_t expected = 0;
    for (uint8_t b : s) expected += t[b];
    // callback word 0x01020304 and tag "CTRL" enter as little-endian bytes
    expected += t[0x04] + t[0x03] + t[0x02] + t[0x01];
    expected += t[0x4C] + t[0x52] + t[0x54] + t[0x43];
    const uint8_t data[] = {0x04, 0xAA};
    expected += t[0x04] + t[0xAA];
    EXPECT_EQ(ComputeCheckValue(s, 0x01020304, kTagCommand, data), expected);
}

TEST(CheckValue, EmptyWordsStillCountTheirZeroBytes) {
    const Selector s = CommandSelector();
    const uint32_t withoutWords = ComputeCheckValue(s, 0, 0, {});
    uint32_t selectorOnly = 0;
    for (uint8_t b : s) selectorOnly += CheckTable()[b];
    // The callback word and the tag have four bytes each, and a zero byte adds table[0], which is
    // 0x5B and not 0.
    EXPECT_EQ(withoutWords, selectorOnly + 8u * CheckTable()[0]);
}

TEST(ReportChecksum, CoversBytesThreeToSixtyThreeOnly) {
    Report r{};
    EXPECT_EQ(ReportChecksum(r), 0);
    r[0] = 0x04;
    r[1] = 0xFF;
    r[2] = 0xFF;
    EXPECT_EQ(ReportChecksum(r), 0);  // bytes 0..2 never enter the sum
    for (std::size_t i = 3; i < r.size(); ++i) r[i] = 0xFF;
    // Bytes 3 to 63 are 61 bytes: 61 * 255 = 15555 = 0x3CC3. The stamp therefore puts 0xC3 in byte
    // 1 and 0x3C in byte 2, both outside the summed range.
    EXPECT_EQ(ReportChecksum(r), static_cast<uint16_t>(61 * 0xFF));
    StampChecksum(r);
    EXPECT_EQ(r[1], (61 * 0xFF) & 0xFF);
    EXPECT_EQ(r[2], (61 * 0xFF) >> 8);
}

TEST(PadReport, CutsOrZeroFillsToSixtyFourBytes) {
    const std::vector<uint8_t> longer(70, 0x11);
    EXPECT_EQ(PadReport(longer)[63], 0x11);
    const uint8_t shorter[] = {4, 1, 2};
    const Report padded = PadReport(shorter);
    EXPECT_EQ(padded[2], 2);
    EXPECT_EQ(padded[3], 0);
    EXPECT_EQ(padded[63], 0);
}

}  // namespace
}  // namespace tessel
