#include "first_window_watch.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace tessel::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Rows of the window's area read from the screen at each look: enough that a skin dark in places still shows
// drawn pixels on one of them, few enough that looking every tick costs the X server little.
constexpr int kSampleRows = 8;
// How often the window's area is looked at once it is mapped.
constexpr auto kDrawPoll = std::chrono::microseconds(500);
// The X event type without the bit that marks events sent by another client.
constexpr uint8_t kEventTypeMask = 0x7f;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int MsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The program's ready pipe: the byte's time is noted once, and the pipe is watched no more once the byte came or
// the pipe was closed without it.
class ReadyPipe {
public:
    ReadyPipe(int fd, Clock::time_point start, ShowingTimes& times) : fd_(fd), start_(start), times_(times) {}
    int Fd() const { return fd_; }
    void Take(int waitMs) {
        if (fd_ < 0) return;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return;
        char byte = 0;
        if (read(fd_, &byte, 1) == 1) times_.readyMs = MsSince(start_);
        fd_ = -1;
    }

private:
    int fd_;
    Clock::time_point start_;
    ShowingTimes& times_;
};

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// The first top-level window that is mapped (override-redirect ones, menus and tool tips, are not windows the
// user opened), taking the ready byte meanwhile; XCB_WINDOW_NONE when none is mapped before the deadline.
xcb_window_t WaitForMap(xcb_connection_t* c, ReadyPipe& ready, ShowingTimes& times, Clock::time_point start,
                        Clock::time_point deadline) {
    const int xFd = xcb_get_file_descriptor(c);
    while (Clock::now() < deadline) {
        while (std::unique_ptr<xcb_generic_event_t, FreeReply> event{xcb_poll_for_event(c)}) {
            if ((event->response_type & kEventTypeMask) != XCB_MAP_NOTIFY) continue;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (map->override_redirect) continue;
            times.mappedMs = MsSince(start);
            return map->window;
        }
        pollfd fds[2] = {{xFd, POLLIN, 0}, {ready.Fd(), POLLIN, 0}};
        const nfds_t count = ready.Fd() >= 0 ? 2 : 1;
        if (poll(fds, count, MsUntil(deadline)) <= 0) break;
        if (count == 2 && fds[1].revents != 0) ready.Take(0);
        if (xcb_connection_has_error(c)) break;
    }
    return XCB_WINDOW_NONE;
}

// The window's rectangle on the screen, border included, cut to the screen; empty when it is gone.
Area OnScreenArea(xcb_connection_t* c, const xcb_screen_t& screen, xcb_window_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry{
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)};
    if (!geometry) return {};
    const int border = 2 * geometry->border_width;
    const int left = std::max<int>(geometry->x, 0);
    const int top = std::max<int>(geometry->y, 0);
    const int right = std::min<int>(geometry->x + geometry->width + border, screen.width_in_pixels);
    const int bottom = std::min<int>(geometry->y + geometry->height + border, screen.height_in_pixels);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// Whether any pixel of the sample rows of the area is not black: the root window is black, and a newly mapped
// window has no background of its own, so its area stays black until the program draws it.
bool Drawn(xcb_connection_t* c, const xcb_screen_t& screen, const Area& area) {
    std::vector<xcb_get_image_cookie_t> cookies;
    for (int i = 0; i < kSampleRows; ++i) {
        const int y = area.y + area.height * (2 * i + 1) / (2 * kSampleRows);
        cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, static_cast<int16_t>(area.x),
                                        static_cast<int16_t>(y), static_cast<uint16_t>(area.width), 1, ~0u));
    }
    bool drawn = false;
    for (const xcb_get_image_cookie_t cookie : cookies) {
        std::unique_ptr<xcb_get_image_reply_t, FreeReply> image{xcb_get_image_reply(c, cookie, nullptr)};
        if (!image || drawn) continue;
        const uint8_t* data = xcb_get_image_data(image.get());
        const int length = xcb_get_image_data_length(image.get());
        drawn = std::any_of(data, data + length, [](uint8_t byte) { return byte != 0; });
    }
    return drawn;
}

}  // namespace

FirstWindowWatch::FirstWindowWatch(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Maps of the root window's children (top-level windows) reach this connection.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(c, screen_->root, XCB_CW_EVENT_MASK, &mask);
    if (std::unique_ptr<xcb_generic_error_t, FreeReply> error{xcb_request_check(c, cookie)}; error) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
}

FirstWindowWatch::~FirstWindowWatch() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

ShowingTimes FirstWindowWatch::Wait(int readyFd, Clock::time_point start, std::chrono::milliseconds timeout) {
    ShowingTimes times;
    if (connection_ == nullptr) return times;
    ReadyPipe ready(readyFd, start, times);
    const Clock::time_point deadline = start + timeout;
    const xcb_window_t window = WaitForMap(connection_, ready, times, start, deadline);
    if (window == XCB_WINDOW_NONE) return times;
    const Area area = OnScreenArea(connection_, *screen_, window);
    while (area.width > 0 && Clock::now() < deadline) {
        if (Drawn(connection_, *screen_, area)) {
            times.drawnMs = MsSince(start);
            break;
        }
        ready.Take(0);
        std::this_thread::sleep_for(kDrawPoll);
    }
    ready.Take(MsUntil(deadline));
    return times;
}

}  // namespace tessel::bench
