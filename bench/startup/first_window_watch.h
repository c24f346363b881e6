// Watches an X display for the first window a program shows there: when it is mapped (a top-level window made
// visible) and when it has drawn itself (its area on the screen, black until then, has pixels that are not).
// Made before the program is started, so that no map can be missed.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <string>

namespace tessel::bench {

// Milliseconds from the program's start; -1 when the moment never came within the time-out.
struct ShowingTimes {
    double readyMs = -1;   // the program's ready byte (in the tray, for tessel)
    double mappedMs = -1;  // its first top-level window mapped
    double drawnMs = -1;   // that window's pixels on the screen
};

class FirstWindowWatch {
public:
    explicit FirstWindowWatch(const std::string& display);
    ~FirstWindowWatch();
    FirstWindowWatch(const FirstWindowWatch&) = delete;
    FirstWindowWatch& operator=(const FirstWindowWatch&) = delete;

    bool Connected() const { return connection_ != nullptr; }
    // Waits for the ready byte on readyFd, the first map and its drawing, until all three came or the time-out.
    ShowingTimes Wait(int readyFd, std::chrono::steady_clock::time_point start, std::chrono::milliseconds timeout);

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
};

}  // namespace tessel::bench
