// Little-endian 16- and 32-bit values read from and written into byte buffers; shared by the program and the
// request libraries. The caller sees to it that the value's bytes lie inside the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessel {

namespace byte_order_detail {

template <typename Word>
constexpr Word ReadLe(std::span<const uint8_t> bytes, std::size_t at) {
    Word value = 0;
    for (std::size_t i = 0; i < sizeof(Word); ++i) value = static_cast<Word>(value | Word{bytes[at + i]} << (8 * i));
    return value;
}

template <typename Word>
constexpr void WriteLe(std::span<uint8_t> bytes, std::size_t at, Word value) {
    for (std::size_t i = 0; i < sizeof(Word); ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace byte_order_detail

constexpr uint16_t ReadLe16(std::span<const uint8_t> bytes, std::size_t at) {
    return byte_order_detail::ReadLe<uint16_t>(bytes, at);
}

constexpr uint32_t ReadLe32(std::span<const uint8_t> bytes, std::size_t at) {
    return byte_order_detail::ReadLe<uint32_t>(bytes, at);
}

constexpr void WriteLe16(std::span<uint8_t> bytes, std::size_t at, uint16_t value) {
    byte_order_detail::WriteLe(bytes, at, value);
}

constexpr void WriteLe32(std::span<uint8_t> bytes, std::size_t at, uint32_t value) {
    byte_order_detail::WriteLe(bytes, at, value);
}

}  // namespace tessel
