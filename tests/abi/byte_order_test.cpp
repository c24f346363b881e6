#include "abi/byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tessel {
namespace {

// A value and its little-endian bytes.
struct LeCase {
    const char* name;
    int width;
    uint32_t value;
    std::vector<uint8_t> bytes;
};

const LeCase kCases[] = {
    {"16-bit", 16, 0x1234, {0x34, 0x12}},
    {"16-bit with the top bit set", 16, 0x80FF, {0xFF, 0x80}},
    {"16-bit zero", 16, 0x0000, {0x00, 0x00}},
    {"32-bit", 32, 0x4D495354, {0x54, 0x53, 0x49, 0x4D}},
    {"32-bit with the top bit set", 32, 0x80000001, {0x01, 0x00, 0x00, 0x80}},
    {"32-bit all ones", 32, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
};

// The value's bytes set at `at` in a buffer whose other bytes hold a marker, so that a stray byte read or
// written beside the value shows.
constexpr uint8_t kMarker = 0xA5;
constexpr std::size_t kAt = 3;

std::vector<uint8_t> MarkedBuffer(const std::vector<uint8_t>& value) {
    std::vector<uint8_t> buffer(kAt + value.size() + kAt, kMarker);
    std::copy(value.begin(), value.end(), buffer.begin() + kAt);
    return buffer;
}

TEST(ByteOrder, ReadsTheValueOfItsBytesOnly) {
    for (const LeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> buffer = MarkedBuffer(c.bytes);
        const uint32_t read = c.width == 16 ? ReadLe16(buffer, kAt) : ReadLe32(buffer, kAt);
        EXPECT_EQ(read, c.value);
    }
}

TEST(ByteOrder, WritesTheValueIntoItsBytesOnly) {
    for (const LeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer = MarkedBuffer(std::vector<uint8_t>(c.bytes.size(), kMarker));
        if (c.width == 16) {
            WriteLe16(buffer, kAt, static_cast<uint16_t>(c.value));
        } else {
            WriteLe32(buffer, kAt, c.value);
        }
        EXPECT_EQ(buffer, MarkedBuffer(c.bytes));
    }
}

}  // namespace
}  // namespace tessel
