// The --trace file: one line of text for each report sent to the keyboard and each reply taken (or missed),
// with the time, the command and the status, and the report's bytes, for a user to attach to a support request.
#pragma once

#include <mutex>
#include <ostream>
#include <string>

#include "device/report_transport.h"

namespace tessel::cli {

class ReportTrace : public ReportObserver {
public:
    // Writes to out, beginning with a line that names the command traced.
    ReportTrace(std::ostream& out, const std::string& commandLine);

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

}  // namespace tessel::cli
