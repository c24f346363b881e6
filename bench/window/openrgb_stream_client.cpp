#include "bench/window/openrgb_stream_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <ratio>
#include <utility>
#include <vector>

namespace tessel::bench {

namespace {

// The packets the client sends, by the protocol's ids.
constexpr uint32_t kCountRequest = 0;
constexpr uint32_t kDeviceRequest = 1;
constexpr uint32_t kVersionRequest = 40;
constexpr uint32_t kUpdateLeds = 1050;
constexpr uint32_t kSetCustomMode = 1100;
constexpr uint32_t kClientVersion = 6;
constexpr std::size_t kHeaderBytes = 16;  // magic, device, packet id, payload size
// How long the client waits for an answer while it connects before it gives up.
constexpr int kAnswerWaitMs = 10000;
constexpr std::size_t kReadChunk = 64 * 1024;

void PutU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Little-endian fields read in order; a read past the end clears ok.
struct FieldReader {
    const std::vector<uint8_t>& bytes;
    std::size_t at = 0;
    bool ok = true;

    uint32_t Take(int n) {
        if (at + static_cast<std::size_t>(n) > bytes.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
        at += static_cast<std::size_t>(n);
        return v;
    }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint32_t U32() { return Take(4); }
    void SkipString() { at += U16(); }
    void SkipU32s(std::size_t n) { at += 4 * n; }
};

// The LED count of the first zone of a version-6 device description (the block of a data reply).
std::optional<uint32_t> LedCountOf(const std::vector<uint8_t>& block) {
    constexpr int kDeviceStrings = 6;  // name, vendor, description, version, serial, location
    constexpr int kModeFields = 11;    // flags, speed and brightness bounds, colour bounds, speed, ..., colour mode
    FieldReader r{block};
    r.U32();  // the block's size
    r.U32();  // the device type
    for (int i = 0; i < kDeviceStrings; ++i) r.SkipString();
    const uint16_t modes = r.U16();
    r.U32();  // the active mode
    for (uint16_t m = 0; m < modes && r.ok; ++m) {
        r.SkipString();
        r.SkipU32s(kModeFields);
        r.SkipU32s(r.U16());  // the mode's colours
    }
    if (r.U16() == 0) return std::nullopt;  // no zone
    r.SkipString();
    r.U32();  // zone type
    r.U32();  // fewest LEDs
    r.U32();  // most LEDs
    const uint32_t count = r.U32();
    return r.ok ? std::optional<uint32_t>(count) : std::nullopt;
}

// One connection's packets.
class Wire {
public:
    explicit Wire(int socket) : socket_(socket) {}

    bool Send(uint32_t id, const std::vector<uint8_t>& payload, uint32_t device = 0) {
        std::vector<uint8_t> packet = {'O', 'R', 'G', 'B'};
        PutU32(packet, device);
        PutU32(packet, id);
        PutU32(packet, static_cast<uint32_t>(payload.size()));
        packet.insert(packet.end(), payload.begin(), payload.end());
        std::size_t sent = 0;
        while (sent < packet.size()) {
            const ssize_t n = ::send(socket_, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The payload of the next packet with id; packets of other ids are passed over. Nothing when the server
    // closed or did not answer in time.
    std::optional<std::vector<uint8_t>> Await(uint32_t id) {
        for (;;) {
            while (auto packet = TakePacket()) {
                if (packet->first == id) return std::move(packet->second);
            }
            if (!Fill(kAnswerWaitMs)) return std::nullopt;
        }
    }

    // Reads and drops what has arrived, without waiting; false when the server closed the connection.
    bool Drain() {
        std::vector<uint8_t> scratch(kReadChunk);
        for (;;) {
            const ssize_t n = ::recv(socket_, scratch.data(), scratch.size(), MSG_DONTWAIT);
            if (n > 0) continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

private:
    bool Fill(int timeoutMs) {
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        uint8_t chunk[kReadChunk / 16];
        const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.insert(buffer_.end(), chunk, chunk + n);
        return true;
    }

    std::optional<std::pair<uint32_t, std::vector<uint8_t>>> TakePacket() {
        if (buffer_.size() < kHeaderBytes) return std::nullopt;
        FieldReader header{buffer_, 8};
        const uint32_t id = header.U32();
        const uint32_t size = header.U32();
        if (buffer_.size() < kHeaderBytes + size) return std::nullopt;
        const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes);
        std::vector<uint8_t> payload(begin, begin + size);
        buffer_.erase(buffer_.begin(), begin + size);
        return std::make_pair(id, std::move(payload));
    }

    int socket_;
    std::vector<uint8_t> buffer_;
};

int ConnectToLoopback(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Every LED's colour in frame n: a pattern that moves, so that each frame differs from the one before.
std::vector<uint8_t> FramePayload(int n, uint32_t leds) {
    std::vector<uint8_t> payload;
    PutU32(payload, 4 + 2 + 4 * leds);
    PutU16(payload, static_cast<uint16_t>(leds));
    for (uint32_t i = 0; i < leds; ++i) {
        const uint32_t shade = static_cast<uint32_t>(n * 5) + i * 3;
        PutU32(payload, (shade & 0xFF) | ((~shade & 0xFF) << 8) | ((static_cast<uint32_t>(n) & 0xFF) << 16));
    }
    return payload;
}

// Agrees on the version, finds the device and its LED count and switches it to its per-key mode: the device's id
// and LED count, or nothing when the server did not answer as the protocol says.
std::optional<std::pair<uint32_t, uint32_t>> OpenDevice(Wire& wire) {
    std::vector<uint8_t> version;
    PutU32(version, kClientVersion);
    if (!wire.Send(kVersionRequest, version) || !wire.Await(kVersionRequest)) return std::nullopt;
    if (!wire.Send(kCountRequest, {})) return std::nullopt;
    const auto count = wire.Await(kCountRequest);
    if (!count) return std::nullopt;
    FieldReader ids{*count};
    if (ids.U32() == 0) return std::nullopt;
    const uint32_t device = ids.U32();
    if (!ids.ok || !wire.Send(kDeviceRequest, version, device)) return std::nullopt;
    const auto block = wire.Await(kDeviceRequest);
    const std::optional<uint32_t> leds = block ? LedCountOf(*block) : std::nullopt;
    if (!leds || !wire.Send(kSetCustomMode, {}, device)) return std::nullopt;
    return std::make_pair(device, *leds);
}

}  // namespace

OpenRgbStreamClient::OpenRgbStreamClient(StreamPlan plan) : plan_(plan), thread_([this] { Run(); }) {}

OpenRgbStreamClient::~OpenRgbStreamClient() { thread_.join(); }

std::string OpenRgbStreamClient::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void OpenRgbStreamClient::Run() {
    const int socket = ConnectToLoopback(plan_.port);
    const char* why = socket < 0 ? "cannot connect to the server" : Stream(socket);
    if (socket >= 0) ::close(socket);
    if (why != nullptr) {
        std::lock_guard lock(mutex_);
        error_ = why;
    }
    finished_.store(true);
}

const char* OpenRgbStreamClient::Stream(int socket) {
    Wire wire(socket);
    const auto device = OpenDevice(wire);
    if (!device) return "the server did not describe its device";
    const auto [id, leds] = *device;
    leds_.store(static_cast<int>(leds));
    const auto period = std::chrono::microseconds(std::micro::den / plan_.framesPerSecond);
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; std::chrono::steady_clock::now() - start < plan_.length; ++n) {
        std::this_thread::sleep_until(start + n * period);
        if (!wire.Send(kUpdateLeds, FramePayload(n, leds), id) || !wire.Drain()) return "the server closed the connection";
        framesSent_.fetch_add(1);
    }
    return nullptr;
}

}  // namespace tessel::bench
