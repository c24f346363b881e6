// Feeds arbitrary bytes to one SDK client connection, as a client's stream cut into pieces, and each packet's
// payload to every request decoder. The first byte chooses whether the device is there (bit 0) and the piece
// size (the rest). Every reply must be a whole packet, and every change asked for must lie within the device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "openrgb/sdk_connection.h"
#include "openrgb/sdk_controller_block.h"
#include "openrgb/sdk_requests.h"

namespace {

using namespace tessel::openrgb;

SdkDevice FuzzDevice() {
    SdkDevice d;
    d.name = "Keyboard";
    SdkMode wave;
    wave.name = "Wave";
    wave.flags = kModeHasSpeed | kModeHasBrightness | kModeHasDirectionLR;
    wave.speedMin = 5;
    wave.brightnessMax = 5;
    SdkMode direct;
    direct.name = "Direct";
    direct.flags = kModeHasPerLedColour;
    direct.colourMode = kColourModePerLed;
    d.modes = {wave, direct};
    d.zone = {"Keys", 2, 2, {0, 1, 2, kNoLedInCell}, ""};
    d.leds = {{"A", 0}, {"B", 1}, {"C", 2}};
    d.colours = {0, 0, 0};
    return d;
}

// Walks the replies packet by packet: each must carry the magic and exactly its announced payload.
void CheckReplies(std::span<const uint8_t> replies) {
    while (!replies.empty()) {
        if (replies.size() < kHeaderSize) std::abort();
        const auto header = DecodeHeader(replies.first<kHeaderSize>());
        if (!header || replies.size() - kHeaderSize < header->size) std::abort();
        replies = replies.subspan(kHeaderSize + header->size);
    }
}

void CheckCommands(const std::vector<Command>& commands, const SdkDevice& device) {
    for (const Command& c : commands) {
        for (const auto& [led, colour] : c.colours)
            if (led >= device.leds.size()) std::abort();
        if ((c.kind == Command::Kind::UpdateMode || c.kind == Command::Kind::SaveMode) &&
            (c.modeIndex < 0 || static_cast<std::size_t>(c.modeIndex) >= device.modes.size()))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const SdkDevice device = FuzzDevice();
    const bool present = (data[0] & 1) != 0;
    const std::size_t piece = static_cast<std::size_t>(data[0] >> 1) + 1;
    std::span<const uint8_t> stream(data + 1, size - 1);

    Connection connection;
    std::vector<uint8_t> replies;
    std::vector<Command> commands;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const auto part = stream.subspan(at, std::min(piece, stream.size() - at));
        if (connection.Receive(part, present ? &device : nullptr, replies, commands) == Connection::Outcome::Close)
            break;
    }
    CheckReplies(replies);
    CheckCommands(commands, device);

    // The stream after its first header as the payload of every request.
    const auto payload = stream.size() > kHeaderSize ? stream.subspan(kHeaderSize) : stream;
    (void)DecodeU32Payload(payload);
    (void)DecodeUpdateLeds(payload);
    (void)DecodeUpdateZoneLeds(payload);
    (void)DecodeUpdateSingleLed(payload);
    (void)DecodeText(payload, 256);
    for (uint32_t version = 0; version <= kHighestVersion; ++version) {
        (void)DecodeUpdateMode(payload, version);
        (void)DecodeUpdateZoneMode(payload, version);
    }
    return 0;
}
