#include "openrgb/sdk_connection.h"

#include <algorithm>

#include "openrgb/sdk_bytes.h"
#include "openrgb/sdk_controller_block.h"
#include "openrgb/sdk_requests.h"

namespace tessel::openrgb {

namespace {

constexpr uint32_t kBrightnessVersion = 3;     // mode blocks carry brightness from here on
constexpr std::size_t kClientNameLimit = 256;  // characters of a client's name kept
// Mode flag bits beyond the device record's own constants.
constexpr uint32_t kModeHasDirectionUD = 1u << 2;
constexpr uint32_t kModeHasDirectionHV = 1u << 3;
constexpr uint32_t kModeHasRandomColour = 1u << 7;
constexpr uint32_t kColourModeRandom = 3;
constexpr uint32_t kDirectionFlags = kModeHasDirectionLR | kModeHasDirectionUD | kModeHasDirectionHV;

void Append(std::vector<uint8_t>& out, std::vector<uint8_t> packet) {
    out.insert(out.end(), packet.begin(), packet.end());
}

void AppendU32Reply(std::vector<uint8_t>& out, uint32_t deviceIndex, uint32_t packetId, uint32_t value) {
    ByteWriter w;
    w.U32(value);
    Append(out, Packet(deviceIndex, packetId, w.Bytes()));
}

// The reply to a list request this server has nothing for: size, then a u16 count of 0.
void AppendEmptyList(std::vector<uint8_t>& out, uint32_t packetId) {
    ByteWriter w;
    w.U32(6);
    w.U16(0);
    Append(out, Packet(0, packetId, w.Bytes()));
}

bool InRange(uint32_t value, uint32_t a, uint32_t b) { return value >= std::min(a, b) && value <= std::max(a, b); }

bool ColourModeAllowed(uint32_t flags, uint32_t colourMode) {
    switch (colourMode) {
        case kColourModeNone: return true;
        case kColourModePerLed: return (flags & kModeHasPerLedColour) != 0;
        case kColourModeSpecific: return (flags & kModeHasModeSpecificColour) != 0;
        case kColourModeRandom: return (flags & kModeHasRandomColour) != 0;
        default: return false;
    }
}

bool DirectionAllowed(uint32_t flags, uint32_t direction) {
    if ((flags & kDirectionFlags) == 0) return true;  // the mode has none: the value is not used
    switch (direction) {
        case 0:
        case 1: return (flags & kModeHasDirectionLR) != 0;
        case 2:
        case 3: return (flags & kModeHasDirectionUD) != 0;
        case 4:
        case 5: return (flags & kModeHasDirectionHV) != 0;
        default: return false;
    }
}

// The device's LEDs: every LED index of a colour list at first + i, refused when it runs past the count.
bool LedsFit(std::size_t first, std::size_t count, std::size_t leds) { return first <= leds && count <= leds - first; }

Command ColoursFrom(std::size_t first, const std::vector<SdkColour>& colours) {
    Command c;
    c.kind = Command::Kind::SetColours;
    for (std::size_t i = 0; i < colours.size(); ++i) c.colours.emplace_back(static_cast<uint32_t>(first + i), colours[i]);
    return c;
}

}  // namespace

std::optional<SdkMode> AcceptedMode(const SdkMode& ours, const SdkMode& asked, uint32_t version) {
    const bool withBrightness = version >= kBrightnessVersion;
    if (asked.name != ours.name || asked.speedMin != ours.speedMin || asked.speedMax != ours.speedMax ||
        asked.coloursMin != ours.coloursMin || asked.coloursMax != ours.coloursMax)
        return std::nullopt;
    if (withBrightness && (asked.brightnessMin != ours.brightnessMin || asked.brightnessMax != ours.brightnessMax))
        return std::nullopt;
    if ((ours.flags & kModeHasSpeed) != 0 && !InRange(asked.speed, ours.speedMin, ours.speedMax)) return std::nullopt;
    if (withBrightness && (ours.flags & kModeHasBrightness) != 0 &&
        !InRange(asked.brightness, ours.brightnessMin, ours.brightnessMax))
        return std::nullopt;
    if (asked.colours.size() < ours.coloursMin || asked.colours.size() > ours.coloursMax) return std::nullopt;
    if (!ColourModeAllowed(ours.flags, asked.colourMode) || !DirectionAllowed(ours.flags, asked.direction))
        return std::nullopt;
    SdkMode accepted = ours;
    if ((ours.flags & kModeHasSpeed) != 0) accepted.speed = asked.speed;
    if (withBrightness && (ours.flags & kModeHasBrightness) != 0) accepted.brightness = asked.brightness;
    if ((ours.flags & kDirectionFlags) != 0) accepted.direction = asked.direction;
    accepted.colourMode = asked.colourMode;
    accepted.colours = asked.colours;
    return accepted;
}

Connection::Outcome Connection::Receive(std::span<const uint8_t> bytes, const SdkDevice* device,
                                        std::vector<uint8_t>& replies, std::vector<Command>& commands) {
    while (!bytes.empty()) {
        // Only what the packet in hand still needs is taken, so pending_ never holds more than one packet.
        const std::size_t wanted = header_ ? kHeaderSize + header_->size : kHeaderSize;
        const std::size_t take = std::min(wanted - pending_.size(), bytes.size());
        pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
        bytes = bytes.subspan(take);
        if (!header_) {
            if (!MagicPrefixMatches(pending_)) return Outcome::Close;
            if (pending_.size() < kHeaderSize) continue;
            header_ = DecodeHeader(std::span<const uint8_t, kHeaderSize>(pending_.data(), kHeaderSize));
            if (!header_ || header_->size > kMaxPayload) return Outcome::Close;
        }
        if (pending_.size() < kHeaderSize + header_->size) continue;
        Handle(*header_, std::span<const uint8_t>(pending_).subspan(kHeaderSize), device, replies, commands);
        pending_.clear();
        header_.reset();
    }
    return Outcome::Open;
}

void Connection::Handle(const Header& header, std::span<const uint8_t> payload, const SdkDevice* device,
                        std::vector<uint8_t>& replies, std::vector<Command>& commands) {
    // Requests that name the device are dropped while it is away or when they name another one.
    const SdkDevice* named = header.deviceIndex == 0 ? device : nullptr;
    switch (header.packetId) {
        case kRequestControllerCount: AppendU32Reply(replies, 0, kRequestControllerCount, device ? 1 : 0); return;
        case kRequestControllerData: {
            const uint32_t asked = std::min(DecodeU32Payload(payload).value_or(0), kHighestVersion);
            if (!negotiated_) dataVersion_ = asked;
            if (named == nullptr || !IsConsistent(*named)) return;
            Append(replies, Packet(header.deviceIndex, kRequestControllerData, EncodeControllerBlock(*named, asked)));
            return;
        }
        case kRequestProtocolVersion: {
            const std::optional<uint32_t> asked = DecodeU32Payload(payload);
            if (!asked) return;
            version_ = std::min(*asked, kHighestVersion);
            negotiated_ = true;
            AppendU32Reply(replies, 0, kRequestProtocolVersion, kHighestVersion);
            return;
        }
        case kSetClientName: {
            std::string name(payload.begin(), payload.end());
            name = name.substr(0, std::min(name.find('\0'), kClientNameLimit));
            clientName_ = std::move(name);
            return;
        }
        case kRequestProfileList:
        case kRequestPluginList: AppendEmptyList(replies, header.packetId); return;
        default: break;
    }
    if (named == nullptr) return;
    const std::size_t leds = named->leds.size();
    switch (header.packetId) {
        case kUpdateLeds:
            if (const auto update = DecodeUpdateLeds(payload); update && LedsFit(0, update->colours.size(), leds))
                commands.push_back(ColoursFrom(0, update->colours));
            return;
        case kUpdateZoneLeds:
            // The one zone holds every LED from the first.
            if (const auto update = DecodeUpdateZoneLeds(payload);
                update && update->zone == 0 && LedsFit(0, update->colours.size(), leds))
                commands.push_back(ColoursFrom(0, update->colours));
            return;
        case kUpdateSingleLed:
            if (const auto update = DecodeUpdateSingleLed(payload);
                update && update->led >= 0 && static_cast<std::size_t>(update->led) < leds)
                commands.push_back(ColoursFrom(static_cast<std::size_t>(update->led), {update->colour}));
            return;
        case kSetCustomMode: commands.push_back(Command{Command::Kind::SetCustomMode, {}, 0, {}}); return;
        case kUpdateMode:
        case kSaveMode: {
            const auto update = DecodeUpdateMode(payload, ParseVersion());
            if (!update || update->modeIndex < 0 || static_cast<std::size_t>(update->modeIndex) >= named->modes.size())
                return;
            const auto mode = AcceptedMode(named->modes[static_cast<std::size_t>(update->modeIndex)], update->mode,
                                           ParseVersion());
            if (!mode) return;
            commands.push_back(Command{header.packetId == kSaveMode ? Command::Kind::SaveMode : Command::Kind::UpdateMode,
                                       {}, update->modeIndex, *mode});
            return;
        }
        default: return;  // unknown or not served: its bytes were taken, the connection stays
    }
}

std::vector<uint8_t> DeviceListUpdatedPacket() { return Packet(0, kDeviceListUpdated); }

}  // namespace tessel::openrgb
