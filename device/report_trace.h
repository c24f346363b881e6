// A trace of the exchanges with the keyboard (tesselctl's --trace file, and what the running program records for
// a command asked through it): one line of text for each report sent to the keyboard and each reply taken (or
// missed), with the time, the command and the status, and the report's bytes, for a user to attach to a support
// request.
#pragma once

#include <mutex>
#include <ostream>
#include <string>

#include "device/report_transport.h"

namespace tessel {

class ReportTrace : public ReportObserver {
public:
    // Writes to out, beginning with a line that names the command traced.
    ReportTrace(std::ostream& out, const std::string& commandLine);
    // Writes to out without a first line (the lines of a trace that another one names).
    explicit ReportTrace(std::ostream& out) : out_(out) {}
    // Lines of another trace, as they are.
    void Append(const std::string& lines);

    void ReportSent(std::span<const uint8_t, kReportSize> report, int result) override;
    void ReplyTaken(uint8_t command, std::span<const uint8_t> reply) override;
    void ReplyMissed(uint8_t command, std::chrono::milliseconds waited) override;

private:
    void Line(const std::string& text);

    std::mutex mutex_;  // reports may be sent from more than one thread
    std::ostream& out_;
};

// The name of a command byte ("ReadSettings"), or "command 0xNN" for one the program does not send.
std::string CommandName(uint8_t command);

}  // namespace tessel
