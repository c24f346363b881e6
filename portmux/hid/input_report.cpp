/*
 * Picks consumer usage codes out of input reports by length alone: bytes 01 E9 00 give 0x00E9.
 */
#include "portmux/hid/input_report.h"

#include "abi/byte_order.h"
#include "portmux/hid/hid_constants.h"

namespace tessel::hid {

std::optional<uint16_t> ConsumerUsageOf(std::span<const uint8_t> report) {
    if (report.size() != kConsumerReportSize) return std::nullopt;
    return ReadLe16(report, kConsumerUsageOffset);
}

}  // namespace tessel::hid
