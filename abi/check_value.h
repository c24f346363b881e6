// The check value that accompanies every request-library call, and the selectors it is computed over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "abi/keyboard_identity.h"

namespace tessel {

using Selector = std::array<uint8_t, kSelectorSize>;

// 256 distinct byte values shared by the program and every request library.
const std::array<uint8_t, 256>& CheckTable();

// u32 15, u16 vendor, u16 product, u16 usage page, u16 usage, u32 0; little-endian.
Selector MakeSelector(uint16_t usagePage, uint16_t usage);
Selector CommandSelector();
Selector ConsumerSelector();
Selector StatusSelector();

// Wrapping 32-bit sum of CheckTable over the selector bytes, the callback word, the tag word and the data.
uint32_t ComputeCheckValue(std::span<const uint8_t> selector, uint32_t callbackWord, uint32_t tagWord,
                           std::span<const uint8_t> data);

// What a request library checks of every request: a selector is given, data is given whenever length is not 0,
// and check equals the check value over the selector, the callback word, the tag word and the data.
bool CheckValueMatches(const void* selector, const void* callback, uint32_t tag, const uint8_t* data, uint32_t length,
                       uint32_t check);

// The callback word is the low 32 bits of the callback's address; 0 without a callback.
uint32_t CallbackWord(const void* callback);

}  // namespace tessel
