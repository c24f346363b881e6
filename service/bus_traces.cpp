/*
 * Collects trace text per client until it is taken. Record and Take share a mutex, and Record
 * drops entries once the text has reached kMaxBytes, until Take empties it. BusTraces hands out
 * shared pointers, so a holder can go on writing to a text that Begin or End has removed.
 */
#include "service/bus_traces.h"

#include <algorithm>

namespace tessel {

template <typename Write>
void TraceText::Record(Write write) {
    std::lock_guard lock(mutex_);
    // Tested before writing, so the last entry may run past kMaxBytes.
    if (static_cast<std::size_t>(text_.tellp()) < kMaxBytes) write();
}

void TraceText::ReportSent(std::span<const uint8_t, kReportSize> report, int result) {
    Record([&] { trace_.ReportSent(report, result); });
}

void TraceText::ReplyTaken(uint8_t command, std::span<const uint8_t> reply) {
    Record([&] { trace_.ReplyTaken(command, reply); });
}

void TraceText::ReplyMissed(uint8_t command, std::chrono::milliseconds waited) {
    Record([&] { trace_.ReplyMissed(command, waited); });
}

std::string TraceText::Take() {
    std::lock_guard lock(mutex_);
    std::string text = text_.str();
    text_.str({});
    text_.clear();
    return text;
}

void BusTraces::Begin(const QString& client) {
    if (!traces_.count(client) && traces_.size() >= kMaxClients) {
        // Each Begin takes a higher number: with A at 4 and B at 5, A goes; had A begun again as
        // 6, B would go.
        const auto oldest = std::min_element(opened_.begin(), opened_.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        traces_.erase(oldest->first);
        opened_.erase(oldest);
    }
    traces_[client] = std::make_shared<TraceText>();
    opened_[client] = next_++;
}

std::shared_ptr<TraceText> BusTraces::Of(const QString& client) const {
    const auto found = traces_.find(client);
    return found == traces_.end() ? nullptr : found->second;
}

std::string BusTraces::End(const QString& client) {
    const auto found = traces_.find(client);
    if (found == traces_.end()) return {};
    std::string text = found->second->Take();
    traces_.erase(found);
    opened_.erase(client);
    return text;
}

}  // namespace tessel
