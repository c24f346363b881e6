// Numbers the keyboard and the request library fix: identities, interfaces, tags, result codes and timings.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "abi/keyboard_identity.h"

namespace tessel {

// Tags naming the library requests; the four letters read as a multi-character constant.
inline constexpr uint32_t kTagConsumer = 0x434F4E53;    // "CONS"
inline constexpr uint32_t kTagCommand = 0x4354524C;     // "CTRL"
inline constexpr uint32_t kTagLockStatus = 0x004C4544;  // "LED"

inline constexpr std::size_t kReportSize = 64;
inline constexpr uint8_t kCommandReportId = 0x04;
inline constexpr uint8_t kLockStatusReportId = 0x05;
inline constexpr std::size_t kReportDataOffset = 8;
inline constexpr std::size_t kReportDataCapacity = kReportSize - kReportDataOffset;  // 56

// Report byte offsets.
inline constexpr std::size_t kReportChecksumOffset = 1;
inline constexpr std::size_t kReportCommandOffset = 3;
inline constexpr std::size_t kReportLengthOffset = 4;
inline constexpr std::size_t kReportAddressOffset = 5;
inline constexpr std::size_t kReportStatusOffset = 7;

// Reply status bytes that report a failure on the keyboard side.
inline constexpr uint8_t kStatusFailFF = 0xFF;
inline constexpr uint8_t kStatusFailFE = 0xFE;

// Result codes of device operations. Callers test for kResultDone.
inline constexpr int kResultDone = 1;
inline constexpr int kResultNoKeyboard = 0;  // no keyboard present, or the reply wait failed
inline constexpr int kResultRefused = -1;    // the library refused the report
inline constexpr int kResultNoReply = -2;    // no matching reply after three tries
// The reply ended before its status byte, or before the data a read asked for: nothing in it is used.
inline constexpr int kResultShortReply = -3;
// Another program keeps the keyboard (its lock, keyboard_lock.h) past the wait's bound; nothing sent.
inline constexpr int kResultKeyboardInUse = -4;
inline constexpr int kResultStatusFF = -102;
inline constexpr int kResultStatusFE = -103;
inline constexpr int kResultBadProfile = -201;  // profile number 3 or more; nothing sent

inline constexpr int kExchangeTries = 3;

// Exchange timings. Fixed by the keyboard's behaviour; tests may shorten them on their own link.
struct TransportTimings {
    std::chrono::milliseconds replyWait{1000};     // per reply
    std::chrono::milliseconds retryPause{10};      // between tries
    std::chrono::milliseconds slotPoll{1001};      // between looks while another exchange holds the slot
    std::chrono::milliseconds endUpdatePause{10};  // after building the end-of-update report, before sending it
    // How long a waiting exchange looks for its reply before it sleeps: a reply that comes back within
    // microseconds (a fast or in-process library) is then taken without paying for a thread wake-up.
    std::chrono::microseconds replySpin{30};
};

// Keyboard memory areas.
inline constexpr std::size_t kSettingsSize = 44;
inline constexpr std::size_t kSettingsActiveProfile = 10;  // byte index: active on-board profile 0..2
inline constexpr std::size_t kSettingsMacroCapacity = 11;  // byte index: macro capacity in 128-byte units
inline constexpr std::size_t kSettingsEffectList = 12;     // first of 32 effect numbers
inline constexpr std::size_t kEffectListSize = 32;
inline constexpr std::size_t kMacroCapacityUnit = 128;
inline constexpr std::size_t kLightingRecordSize = 42;
inline constexpr std::size_t kLightingReadSize = 56;  // a lighting read always copies this many bytes
inline constexpr std::size_t kKeyBlockSize = 480;     // 160 key entries of 3 bytes
inline constexpr std::size_t kKeyBlockStride = 512;   // address distance between profiles' key blocks
inline constexpr std::size_t kKeyEntryCount = 160;
inline constexpr std::size_t kColourBankStride = 512;
inline constexpr int kProfileCount = 3;
inline constexpr int kColourBankCount = 4;

}  // namespace tessel
