// The named events the companion program waits on: auto-reset, initially not signalled, created at start
// and closed at shutdown. POSIX named semaphores stand in for them on this platform.
#pragma once

#include <string>
#include <vector>

namespace tessel {

constexpr int kNamedEventCount = 208;
constexpr const char* kNamedEventPrefix = "Tessel_Event_";

// The name of event number (1..208): "Tessel_Event_Main_01" and so on.
std::string NamedEventName(int number);

class NamedEvents {
public:
    NamedEvents() = default;
    NamedEvents(const NamedEvents&) = delete;
    NamedEvents& operator=(const NamedEvents&) = delete;
    ~NamedEvents();

    // Creates the 208 events; an event that cannot be created is skipped. Returns how many exist.
    int Create();
    // Closes and removes every event this instance created.
    void Close();
    int Count() const { return static_cast<int>(handles_.size()); }

private:
    struct Handle {
        void* semaphore;
        std::string name;
    };
    std::vector<Handle> handles_;
};

}  // namespace tessel
