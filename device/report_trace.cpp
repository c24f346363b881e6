/*
 * Turns the exchange with the keyboard into a readable trace, with a timestamped entry for each
 * report sent, reply taken or reply missed that it is told of. The event methods build their text
 * from the helpers here and pass it to Line, which adds the time and writes it. Line and Append
 * share one mutex, so entries from different threads do not mix in the stream.
 */
#include "device/report_trace.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "device/command_set.h"

namespace tessel {

namespace {

struct NamedCommand {
    CommandCode code;
    const char* name;
};

// The size must match the entries: a larger one would add elements with code 0 and a null name,
// which CommandName could not turn into a string.
constexpr std::array<NamedCommand, 14> kCommandNames{{
    {CommandCode::BeginUpdate, "BeginUpdate"},
    {CommandCode::EndUpdate, "EndUpdate"},
    {CommandCode::ReadSettings, "ReadSettings"},
    {CommandCode::WriteSettings, "WriteSettings"},
    {CommandCode::ReadLighting, "ReadLighting"},
    {CommandCode::WriteLighting, "WriteLighting"},
    {CommandCode::ReadKeyBlock, "ReadKeyBlock"},
    {CommandCode::WriteKeyBlock, "WriteKeyBlock"},
    {CommandCode::ReadMacroArea, "ReadMacroArea"},
    {CommandCode::WriteMacroArea, "WriteMacroArea"},
    {CommandCode::TestCommand, "TestCommand"},
    {CommandCode::ReadDefaultMatrix, "ReadDefaultMatrix"},
    {CommandCode::WriteKeyColours, "WriteKeyColours"},
    {CommandCode::EnterBootMode, "EnterBootMode"},
}};

// digits is a minimum width: 5 with two digits gives 0x05, while a longer value is printed whole.
std::string Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    return buffer;
}

std::string Bytes(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    char buffer[4];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        text += (text.empty() ? "" : " ") + std::string(buffer);
    }
    return text;
}

std::string CommandOf(uint8_t command) { return CommandName(command) + " (" + Hex(command, 2) + ")"; }

// The local time with microseconds: 2024-05-01 12:34:56.123456.
std::string Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[40];
    // n leaves out the terminating null, so the fraction is written over it and continues the same
    // string; %06 keeps leading zeros, so 1234 microseconds become .001234.
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(buffer + n, sizeof buffer - n, ".%06lld", static_cast<long long>(micros));
    return buffer;
}

std::string StatusText(uint8_t status) {
    // Only these two values count as failure; any other status byte is shown as done.
    const bool failed = status == kStatusFailFF || status == kStatusFailFE;
    return "status " + Hex(status, 2) + (failed ? " (failed)" : " (done)");
}

}  // namespace

std::string CommandName(uint8_t command) {
    for (const NamedCommand& c : kCommandNames) {
        if (static_cast<uint8_t>(c.code) == command) return c.name;
    }
    // A code outside the table still gets a printable name, so the trace never drops a report for
    // being unknown.
    return "command " + Hex(command, 2);
}

ReportTrace::ReportTrace(std::ostream& out, const std::string& commandLine) : out_(out) {
    Line("tesselctl trace of: " + commandLine);
}

void ReportTrace::ReportSent(std::span<const uint8_t, kReportSize> report, int result) {
    const uint8_t command = report[kReportCommandOffset];
    // Zero counts as refused too, and the library's number is shown with it.
    Line("sent      " + CommandOf(command) + ", length " + std::to_string(report[kReportLengthOffset]) + ", address " +
         Hex(ReportAddress(report), 4) + ", " +
         (result > 0 ? std::string("accepted") : "refused by the library (" + std::to_string(result) + ")") + ": " +
         Bytes(report));
}

void ReportTrace::ReplyTaken(uint8_t command, std::span<const uint8_t> reply) {
    // A reply exactly as long as the status offset still lacks the status byte, hence <=. Such a
    // reply is dumped without being decoded.
    if (reply.size() <= kReportStatusOffset) {
        Line("received  a reply to " + CommandOf(command) + " of " + std::to_string(reply.size()) +
             " bytes: " + Bytes(reply));
        return;
    }
    const uint8_t echoed = reply[kReportCommandOffset];
    // The status is shown only when the reply echoes the awaited command; otherwise both commands
    // are named, and the raw bytes follow in either case.
    const std::string what = echoed == command
                                 ? CommandOf(command) + ", " + StatusText(reply[kReportStatusOffset])
                                 : "a reply to " + CommandOf(echoed) + " while waiting for " + CommandOf(command);
    Line("received  " + what + ": " + Bytes(reply));
}

void ReportTrace::ReplyMissed(uint8_t command, std::chrono::milliseconds waited) {
    Line("no reply  to " + CommandOf(command) + " within " + std::to_string(waited.count()) + " ms");
}

// Adds neither time nor line end, so the caller supplies complete lines; they stay together under
// one lock.
void ReportTrace::Append(const std::string& lines) {
    std::lock_guard lock(mutex_);
    out_ << lines << std::flush;
}

void ReportTrace::Line(const std::string& text) {
    std::lock_guard lock(mutex_);
    // The time is read with the mutex held, so entries are stamped in the order they are written.
    out_ << Now() << "  " << text << std::endl;  // flushed, so a trace cut short by a crash keeps what came before
}

}  // namespace tessel
