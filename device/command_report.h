// Framing of the 64-byte command report shared by requests and replies.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "device/device_constants.h"

namespace tessel {

using Report = std::array<uint8_t, kReportSize>;

// Sum of bytes 3..63 as unsigned bytes, modulo 65536.
uint16_t ReportChecksum(std::span<const uint8_t, kReportSize> report);

// Writes the checksum into bytes 1..2 (little-endian).
void StampChecksum(Report& report);

// Sets byte 0, the command code, length and address of a request; the status byte stays 0.
void FrameRequest(Report& report, uint8_t command, uint8_t length, uint16_t address);

uint16_t ReportAddress(std::span<const uint8_t, kReportSize> report);

// Copies a request of any length into a 64-byte buffer: the first 64 bytes, or the bytes followed by zeros.
Report PadReport(std::span<const uint8_t> request);

}  // namespace tessel
