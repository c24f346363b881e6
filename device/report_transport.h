// The send-and-wait exchange of 64-byte command reports, with the single reply slot the library callback fills.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "abi/check_value.h"
#include "device/command_report.h"
#include "device/device_constants.h"
#include "device/link_turn.h"
#include "device/request_library.h"

namespace tessel {

// Watches the reports a link sends and the replies its exchanges take, for a trace of the conversation with the
// keyboard. Called on the thread that sends, with no lock of the link held; it must not use the link itself.
class ReportObserver {
public:
    virtual ~ReportObserver() = default;
    // A report handed to the library, with the library's result (1 accepted, 0 or less refused).
    virtual void ReportSent(std::span<const uint8_t, kReportSize> report, int result) = 0;
    // The reply an exchange took after sending a report with this command byte: its bytes, empty when the
    // caller keeps no reply buffer. It may carry another command byte (the exchange then tries again).
    virtual void ReplyTaken(uint8_t command, std::span<const uint8_t> reply) = 0;
    // No reply came within the wait.
    virtual void ReplyMissed(uint8_t command, std::chrono::milliseconds waited) = 0;
};

// One bound request library and the program's reply slot. Exchanges from several threads share it: each one
// takes the link's turn from its first report until it returns, and an update sequence keeps the turn from
// its BeginUpdate to its EndUpdate (command_set). Threads waiting for the turn are served in the order they came.
class DeviceLink {
public:
    explicit DeviceLink(const RequestLibrary& library, TransportTimings timings = {});
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    const RequestLibrary& Library() const { return library_; }
    const TransportTimings& Timings() const { return timings_; }
    const Selector& CommandInterface() const { return commandSelector_; }

    // The turn to talk to the keyboard (link_turn.h). Every report the link sends is sent while holding it.
    LinkTurn& Turn() { return turn_; }

    // True while an exchange waits for its reply; the dispatcher drops command replies otherwise.
    bool ReplyAwaited() const;

    // Shows every report and reply to observer from now on (nullptr: to nobody, the default). Set it before
    // the link is used, not while exchanges run.
    void SetObserver(ReportObserver* observer) { observer_ = observer; }
    ReportObserver* Observer() const { return observer_; }

private:
    friend int ExchangeCommand(DeviceLink&, std::span<const uint8_t>, uint8_t*, std::size_t, std::size_t*);
    friend void DeliverReply(DeviceLink&, uint32_t, const uint8_t*);

    enum class WaitOutcome { Signalled, TimedOut };

    void ArmReply(uint8_t* buffer, std::size_t capacity);
    void DisarmReply();
    WaitOutcome WaitForReply();
    std::size_t CopiedLength() const;

    RequestLibrary library_;
    TransportTimings timings_;
    Selector commandSelector_;
    ReportObserver* observer_ = nullptr;

    LinkTurn turn_;

    mutable std::mutex replyMutex_;  // guards the fields below, shared with the callback thread
    std::condition_variable replyEvent_;
    std::atomic<bool> replySignalled_{false};  // auto-reset: a wait consumes it; set under replyMutex_
    bool busy_ = false;
    uint8_t* replyBuffer_ = nullptr;
    std::size_t replyCapacity_ = 0;
    std::size_t copiedLength_ = 0;
};

// Number of keyboards present on the command interface; 0 = none.
int QueryDeviceCount(DeviceLink& link);

// Sends one report and waits for the reply with the same command byte, up to three tries.
// Returns 1 (a reply arrived; the caller reads its status byte), 0 (no keyboard, or the wait failed),
// -1 (the library refused the report), -2 (no matching reply after three tries).
int ExchangeCommand(DeviceLink& link, std::span<const uint8_t> request, uint8_t* reply, std::size_t capacity,
                    std::size_t* outLength);

// Sends one report without waiting; returns the library's result unchanged.
int PostCommand(DeviceLink& link, std::span<const uint8_t> report);

// Called for every command-interface report the library delivers; dropped unless an exchange waits.
void DeliverReply(DeviceLink& link, uint32_t length, const uint8_t* data);

}  // namespace tessel
