// An OpenRGB SDK client on a thread of its own, as a lighting program is one: it agrees on protocol version 6,
// reads the keyboard's LED count from its description, switches it to its per-key mode and streams frames of
// every LED's colour at a steady rate, reading and dropping what the server sends back meanwhile (the
// acknowledgements and the pushed updates of version 6). It is written from the protocol description and shares
// no code with the server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tessel::bench {

struct StreamPlan {
    uint16_t port = 0;  // on 127.0.0.1
    int framesPerSecond = 60;
    std::chrono::milliseconds length{10000};
};

class OpenRgbStreamClient {
public:
    // Starts streaming at once.
    explicit OpenRgbStreamClient(StreamPlan plan);
    // Waits for the stream to end.
    ~OpenRgbStreamClient();
    OpenRgbStreamClient(const OpenRgbStreamClient&) = delete;
    OpenRgbStreamClient& operator=(const OpenRgbStreamClient&) = delete;

    bool Finished() const { return finished_.load(); }
    int FramesSent() const { return framesSent_.load(); }
    int Leds() const { return leds_.load(); }
    // Why the stream ended early; empty when it ran its length.
    std::string Error() const;

private:
    void Run();
    // Opens the device and streams the frames; why it stopped early, or null.
    const char* Stream(int socket);

    const StreamPlan plan_;
    std::atomic<bool> finished_{false};
    std::atomic<int> framesSent_{0};
    std::atomic<int> leds_{0};
    mutable std::mutex mutex_;
    std::string error_;
    std::thread thread_;
};

}  // namespace tessel::bench
