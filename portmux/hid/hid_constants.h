// Timings, sizes and report layouts of the request library on hidapi.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tessel::hid {

// How often the presence monitor counts the keyboards while reads exist. Arrivals and removals reach the
// reads within this plus one read time-out.
inline constexpr std::chrono::milliseconds kPresencePoll{250};

// A read thread waits this long for an input report before it looks for cancellation and presence news.
inline constexpr int kReadTimeoutMs = 50;

// Pause before a read thread tries again to open its interface after a failed open or a failed read.
inline constexpr std::chrono::milliseconds kReopenPause{500};

// At process exit, how long callbacks already running may take before the exit goes on without them.
inline constexpr std::chrono::milliseconds kExitGrace{300};

// How long End waits for the library's threads to finish.
inline constexpr std::chrono::milliseconds kEndWait{2000};

// Room for one input report; larger than any report the keyboard sends.
inline constexpr std::size_t kInputReportCapacity = 256;

// Largest output or feature report a request may carry.
inline constexpr std::size_t kMaxOutputLength = 1024;

// Usage page of consumer-control interfaces; reads on it decode usage codes.
inline constexpr uint16_t kConsumerPage = 0x000C;

// Consumer-control input reports are taken to be 3 bytes: byte 0 the report id, bytes 1..2 the 16-bit consumer
// usage code, little-endian (one 16-bit usage array item, the usual media-key collection). The interface that
// carries them may carry other collections' reports too (keyboard, system control); hidraw hands each report
// over at its own length, so reports of any other length are not consumer codes and give no notification.
inline constexpr std::size_t kConsumerReportSize = 3;
inline constexpr std::size_t kConsumerUsageOffset = 1;

// Notification kinds.
inline constexpr uint32_t kKindDeviceList = 0;
inline constexpr uint32_t kKindReport = 1;

}  // namespace tessel::hid
