/*
 * Derives the check value of a request from a 256-entry lookup table. Selectors are packed here as
 * 16 little-endian bytes; their bytes, the callback and tag words and the data are each looked up
 * and the entries summed. The checking side rebuilds the same sum from the raw pointers it
 * receives, so a change to the table or the packing must reach both sides together.
 */
#include "abi/check_value.h"

#include <bit>

#include "abi/byte_order.h"

namespace tessel {

namespace {

std::array<uint8_t, 256> BuildCheckTable() {
    // i * 0x9D + 0x5B is a bijection on bytes because 0x9D is odd, so all 256 entries differ.
    std::array<uint8_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The cast keeps the low byte: i = 2 gives 2 * 157 + 91 = 405, stored as 149.
        table[i] = static_cast<uint8_t>(i * 0x9D + 0x5B);
    }
    return table;
}

// A zero word still counts: four lookups of entry 0 add 4 * 91 = 364.
uint32_t SumWord(uint32_t word) {
    const auto& table = CheckTable();
    uint32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        sum += table[(word >> shift) & 0xFF];
    }
    return sum;
}

}  // namespace

const std::array<uint8_t, 256>& CheckTable() {
    static const std::array<uint8_t, 256> table = BuildCheckTable();
    return table;
}

Selector MakeSelector(uint16_t usagePage, uint16_t usage) {
    // Zeroing first leaves bytes 12 to 15, which no write below touches, at 0.
    Selector s{};
    WriteLe32(s, 0, 15);
    WriteLe16(s, 4, kVendorId);
    WriteLe16(s, 6, kProductId);
    WriteLe16(s, 8, usagePage);
    WriteLe16(s, 10, usage);
    return s;
}

Selector CommandSelector() { return MakeSelector(kCommandUsagePage, kCommandUsage); }
Selector ConsumerSelector() { return MakeSelector(kConsumerUsagePage, kConsumerUsage); }
Selector StatusSelector() { return MakeSelector(kStatusUsagePage, kStatusUsage); }

uint32_t ComputeCheckValue(std::span<const uint8_t> selector, uint32_t callbackWord, uint32_t tagWord,
                           std::span<const uint8_t> data) {
    const auto& table = CheckTable();
    uint32_t sum = 0;
    for (uint8_t b : selector) sum += table[b];
    sum += SumWord(callbackWord);
    sum += SumWord(tagWord);
    for (uint8_t b : data) sum += table[b];
    return sum;
}

bool CheckValueMatches(const void* selector, const void* callback, uint32_t tag, const uint8_t* data, uint32_t length,
                       uint32_t check) {
    // With length 0 a null data pointer is accepted and becomes an empty span below.
    if (selector == nullptr || (length > 0 && data == nullptr)) return false;
    const std::span<const uint8_t> selectorBytes(static_cast<const uint8_t*>(selector), kSelectorSize);
    return ComputeCheckValue(selectorBytes, CallbackWord(callback), tag, {data, length}) == check;
}

uint32_t CallbackWord(const void* callback) {
    return static_cast<uint32_t>(std::bit_cast<uintptr_t>(callback) & 0xFFFFFFFFu);
}

}  // namespace tessel
