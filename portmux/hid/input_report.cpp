#include "portmux/hid/input_report.h"

#include "portmux/hid/hid_constants.h"

namespace tessel::hid {

std::optional<uint16_t> ConsumerUsageOf(std::span<const uint8_t> report) {
    if (report.size() != kConsumerReportSize) return std::nullopt;
    return static_cast<uint16_t>(report[kConsumerUsageOffset] | (report[kConsumerUsageOffset + 1] << 8));
}

}  // namespace tessel::hid
