// Little-endian byte writing and bounds-checked reading for the SDK's packets: every read says whether the
// bytes were there, and a reader that failed once stays failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::openrgb {

class ByteWriter {
public:
    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    // u16 length counting the terminating NUL, the bytes, the NUL. Text longer than a u16 can count is cut.
    void String(std::string_view text);
    // Overwrites the u32 at offset (written before).
    void PatchU32(std::size_t offset, uint32_t value);
    std::size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool I32(int32_t& value);
    // A string as ByteWriter::String writes it; trailing NULs are stripped. A length of 0 is accepted as "".
    bool String(std::string& text);
    std::size_t Left() const { return ok_ ? bytes_.size() - at_ : 0; }
    bool Ok() const { return ok_; }

private:
    bool Take(std::size_t count, std::span<const uint8_t>& out);

    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace tessel::openrgb
