// Timings, sizes and report layouts of the request library on hidapi.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tessel::hid {

// How often the presence monitor counts the keyboards while reads exist, on systems where it cannot follow
// udev's device events (no netlink socket, as in some sandboxes). With the events it counts only when told.
inline constexpr std::chrono::milliseconds kPresencePoll{250};

// While a keyboard is counted but its interface cannot be opened (its node not there yet, or no permission), a
// read tries again after this pause, doubling it after each failure up to kReopenPauseLimit. Every presence
// event makes it try at once.
inline constexpr std::chrono::milliseconds kReopenPause{500};
inline constexpr std::chrono::milliseconds kReopenPauseLimit{60000};

// The subsystem of the device nodes reads open, whose udev events the presence monitor follows.
inline constexpr const char* kHidrawSubsystem = "hidraw";

// Present while the udev daemon runs; without it the monitor takes the kernel's own device events.
inline constexpr const char* kUdevControlPath = "/run/udev/control";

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
