// A session-bus client on a thread of its own, as tesselctl profile is one: it asks the program to switch the
// keyboard's profile (1, 2, 1, ...), each call as soon as the one before it was answered, for as long as it is
// told to keep calling, and then once more.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class QDBusConnection;

namespace tessel::bench {

class BusSelectClient {
public:
    // address: the bus the program is offered on. keepCalling is asked after each answer.
    BusSelectClient(QString address, std::function<bool()> keepCalling);
    // Waits for the last call's answer.
    ~BusSelectClient();
    BusSelectClient(const BusSelectClient&) = delete;
    BusSelectClient& operator=(const BusSelectClient&) = delete;

    bool Finished() const { return finished_.load(); }
    // Calls answered with a switch, and answered with an error (another program kept the keyboard).
    int Switched() const { return switched_.load(); }
    int Refused() const { return refused_.load(); }
    // The last error answer, by its name and message; empty when there was none.
    std::string LastRefusal() const;
    // A call the program did not answer in time; empty when every call was answered.
    std::string Failure() const;
    // The profile the last switch went to (-1: none went through).
    int LastSwitchedTo() const { return lastSwitchedTo_.load(); }

private:
    void Run();
    void Call(QDBusConnection& bus, int profile);

    const QString address_;
    const std::function<bool()> keepCalling_;
    std::atomic<bool> finished_{false};
    std::atomic<int> switched_{0};
    std::atomic<int> refused_{0};
    std::atomic<int> lastSwitchedTo_{-1};
    mutable std::mutex mutex_;
    std::string lastRefusal_;
    std::string failure_;
    std::thread thread_;
};

}  // namespace tessel::bench
