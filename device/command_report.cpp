/*
 * Builds and reads the header fields of a command report. FrameRequest leaves the checksum bytes
 * alone, so StampChecksum has to run after the header and data are in place: the sum covers
 * everything from the command code on.
 */
#include "device/command_report.h"

#include <algorithm>

#include "abi/byte_order.h"

namespace tessel {

uint16_t ReportChecksum(std::span<const uint8_t, kReportSize> report) {
    uint32_t sum = 0;
    for (std::size_t i = kReportCommandOffset; i < kReportSize; ++i) sum += report[i];
    // 61 bytes of at most 255 add up to 15555, so the mask never drops a bit.
    return static_cast<uint16_t>(sum & 0xFFFF);
}

void StampChecksum(Report& report) { WriteLe16(report, kReportChecksumOffset, ReportChecksum(report)); }

void FrameRequest(Report& report, uint8_t command, uint8_t length, uint16_t address) {
    report[0] = kCommandReportId;
    report[kReportCommandOffset] = command;
    report[kReportLengthOffset] = length;
    WriteLe16(report, kReportAddressOffset, address);
    report[kReportStatusOffset] = 0;
}

uint16_t ReportAddress(std::span<const uint8_t, kReportSize> report) { return ReadLe16(report, kReportAddressOffset); }

Report PadReport(std::span<const uint8_t> request) {
    Report out{};
    const std::size_t n = std::min(request.size(), out.size());
    std::copy_n(request.begin(), n, out.begin());
    return out;
}

}  // namespace tessel
