#include "device/command_report.h"

#include <algorithm>

namespace tessel {

uint16_t ReportChecksum(std::span<const uint8_t, kReportSize> report) {
    uint32_t sum = 0;
    for (std::size_t i = kReportCommandOffset; i < kReportSize; ++i) sum += report[i];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

void StampChecksum(Report& report) {
    const uint16_t sum = ReportChecksum(report);
    report[kReportChecksumOffset] = static_cast<uint8_t>(sum & 0xFF);
    report[kReportChecksumOffset + 1] = static_cast<uint8_t>(sum >> 8);
}

void FrameRequest(Report& report, uint8_t command, uint8_t length, uint16_t address) {
    report[0] = kCommandReportId;
    report[kReportCommandOffset] = command;
    report[kReportLengthOffset] = length;
    report[kReportAddressOffset] = static_cast<uint8_t>(address & 0xFF);
    report[kReportAddressOffset + 1] = static_cast<uint8_t>(address >> 8);
    report[kReportStatusOffset] = 0;
}

uint16_t ReportAddress(std::span<const uint8_t, kReportSize> report) {
    return static_cast<uint16_t>(report[kReportAddressOffset] | (report[kReportAddressOffset + 1] << 8));
}

Report PadReport(std::span<const uint8_t> request) {
    Report out{};
    const std::size_t n = std::min(request.size(), out.size());
    std::copy_n(request.begin(), n, out.begin());
    return out;
}

}  // namespace tessel
