// The traces the running program records for commands asked through its bus interface (tesselctl --trace): each
// bus client that opened one gets the lines of every exchange its requests make, until it takes them. A trace is
// bounded in size, and so is the number of clients tracing at once; the oldest gives way to a new one.
#pragma once

#include <QString>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "device/report_trace.h"

namespace tessel {

// The text one client's trace has gathered; written on the keyboard model's worker, taken on the window thread.
class TraceText : public ReportObserver {
public:
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;  // past this, further exchanges are not recorded

    void ReportSent(std::span<const uint8_t, kReportSize> report, int result) override;
    void ReplyTaken(uint8_t command, std::span<const uint8_t> reply) override;
    void ReplyMissed(uint8_t command, std::chrono::milliseconds waited) override;
    // What was recorded since the last Take.
    std::string Take();

private:
    template <typename Write>
    void Record(Write write);

    std::mutex mutex_;
    std::ostringstream text_;
    ReportTrace trace_{text_};
};

class BusTraces {
public:
    static constexpr std::size_t kMaxClients = 16;

    // Opens (or opens again, emptied) the trace of the bus client named client.
    void Begin(const QString& client);
    // The client's trace when it has one open; null otherwise.
    std::shared_ptr<TraceText> Of(const QString& client) const;
    // Closes the client's trace and gives its text (empty when it had none).
    std::string End(const QString& client);

private:
    std::map<QString, std::shared_ptr<TraceText>> traces_;
    std::map<QString, unsigned> opened_;  // the order traces were opened in, to drop the oldest
    unsigned next_ = 0;
};

}  // namespace tessel
