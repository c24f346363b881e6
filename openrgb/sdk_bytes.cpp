/*
 * Builds and reads packets with the lowest byte first, whatever the byte order of the machine.
 * ByteWriter appends to a growing vector, and PatchU32 can fill in a number known only later.
 * ByteReader's methods all fetch through Take, which moves the position and records failure, so a
 * caller may read several values and check Ok once.
 */
#include "openrgb/sdk_bytes.h"

#include <algorithm>
#include <limits>

namespace tessel::openrgb {

void ByteWriter::U16(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

void ByteWriter::String(std::string_view text) {
    // The cut leaves room for the NUL in the count: at most 65534 bytes are kept, giving a length
    // of 65535.
    const std::size_t kept = std::min<std::size_t>(text.size(), std::numeric_limits<uint16_t>::max() - 1);
    U16(static_cast<uint16_t>(kept + 1));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    bytes_.push_back(0);
}

void ByteWriter::PatchU32(std::size_t offset, uint32_t value) {
    for (std::size_t i = 0; i < 4 && offset + i < bytes_.size(); ++i)
        bytes_[offset + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

bool ByteReader::Take(std::size_t count, std::span<const uint8_t>& out) {
    // Since at_ never passes the end, the subtraction cannot wrap, whereas at_ + count could for a
    // huge count.
    if (!ok_ || bytes_.size() - at_ < count) {
        ok_ = false;
        return false;
    }
    out = bytes_.subspan(at_, count);
    at_ += count;
    return true;
}

bool ByteReader::U16(uint16_t& value) {
    std::span<const uint8_t> b;
    if (!Take(2, b)) return false;
    value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ByteReader::U32(uint32_t& value) {
    std::span<const uint8_t> b;
    if (!Take(4, b)) return false;
    // Each byte is widened before shifting, because a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
            (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool ByteReader::I32(int32_t& value) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
}

bool ByteReader::String(std::string& text) {
    uint16_t length = 0;
    std::span<const uint8_t> b;
    if (!U16(length) || !Take(length, b)) return false;
    text.assign(b.begin(), b.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return true;
}

}  // namespace tessel::openrgb
