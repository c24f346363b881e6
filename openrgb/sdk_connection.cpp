/*
 * Turns one client's byte stream into reply packets and checked device commands. Receive gathers
 * one packet at a time and hands it to Handle, which lets Serve answer it and then, at version 6,
 * appends an acknowledgement with the returned status. Serve answers requests about the server and
 * its lists itself, and passes those that name the device to ServeDevice once Named has matched
 * it. ServeDevice leaves the device untouched: it checks the payload against it and appends a
 * Command for the caller to carry out. The version agreed earlier decides how later packets are
 * read, so packets must be handled in arrival order.
 */
#include "openrgb/sdk_connection.h"

#include <algorithm>
#include <limits>

#include "openrgb/sdk_bytes.h"
#include "openrgb/sdk_controller_block.h"
#include "openrgb/sdk_requests.h"

namespace tessel::openrgb {

namespace {

constexpr std::size_t kClientNameLimit = 256;  // characters of a client's name or host name kept
constexpr std::size_t kBlockSizeBytes = 4;     // the data block's leading size, which a pushed block leaves out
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

// A text packet's payload: the bytes and a NUL.
std::vector<uint8_t> TextPayload(const std::string& text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// Whether a packet names the device in its header: the LED, mode and configuration requests, those of
// version 6 only at that version. Any other id this server does not know.
bool NamesDevice(uint32_t id, bool version6) {
    // The range takes in ids 1000 to 1005. ServeDevice has no case for them, so they end in its
    // default as NotAllowed instead of being reported as Unsupported.
    if (id == kUpdateLeds || id == kUpdateZoneLeds || id == kUpdateSingleLed || id == kSetCustomMode ||
        id == kUpdateMode || id == kSaveMode || (id >= kResizeZone && id <= kSetHidden))
        return true;
    return version6 && (id == kUpdateZoneMode || id == kDeviceConfiguration || id == kZoneConfiguration);
}

// The reply to a list request this server has nothing for: size, then a u16 count of 0.
void AppendEmptyList(std::vector<uint8_t>& out, uint32_t packetId) {
    ByteWriter w;
    // The size counts its own 4 bytes as well as the 2 of the count, hence 6.
    w.U32(6);
    w.U16(0);
    Append(out, Packet(0, packetId, w.Bytes()));
}

// The limits may come in either order: with a = 200 and b = 20, a value of 100 is accepted. Both
// ends are included.
bool InRange(uint32_t value, uint32_t a, uint32_t b) { return value >= std::min(a, b) && value <= std::max(a, b); }

// The flags must be those of the device's mode, not the ones the client sent, or a client could
// grant itself a colour mode.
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
    // Each flag covers a pair of values. A mode with only the left/right flag takes 0 and 1 and
    // refuses 2 to 5.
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

// Pairs each colour with its LED index, so a list shorter than the device names only the LEDs it
// covers. Callers check the range beforehand; nothing is checked here.
Command ColoursFrom(std::size_t first, const std::vector<SdkColour>& colours) {
    Command c;
    c.kind = Command::Kind::SetColours;
    for (std::size_t i = 0; i < colours.size(); ++i)
        c.colours.emplace_back(static_cast<uint32_t>(first + i), colours[i]);
    return c;
}

}  // namespace

std::optional<SdkMode> AcceptedMode(const SdkMode& ours, const SdkMode& asked, uint32_t version) {
    // Below version 3 the mode block has no brightness fields, so asked holds only defaults there.
    // They are neither compared nor taken over, and the device's own brightness stays.
    const bool withBrightness = version >= kBrightnessVersion;
    // The client has to echo the name and limits unchanged. Its flags and value are not compared,
    // but they have no effect either, since the result starts from ours.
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
    // Starting from the device's mode means only the fields copied below can come from the client.
    // A speed, brightness or direction the mode has no flag for is dropped without refusing the
    // block.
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
    // A completed packet is cleared in the same pass, so at the top pending_ is always shorter
    // than wanted: the subtraction cannot wrap and each pass takes at least one byte. A packet
    // with a 4-byte payload that arrives as two reads of 10 bytes is taken as 10, then 6 to
    // complete the header, then 4 to complete the payload. One read may also hold several packets,
    // served in order.
    while (!bytes.empty()) {
        // Only what the packet in hand still needs is taken, so pending_ never holds more than one packet.
        const std::size_t wanted = header_ ? kHeaderSize + header_->size : kHeaderSize;
        const std::size_t take = std::min(wanted - pending_.size(), bytes.size());
        pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
        bytes = bytes.subspan(take);
        if (!header_) {
            // Runs on an incomplete header too, so a wrong start closes the connection without
            // waiting for 16 bytes.
            if (!MagicPrefixMatches(pending_)) return Outcome::Close;
            if (pending_.size() < kHeaderSize) continue;
            header_ = DecodeHeader(std::span<const uint8_t, kHeaderSize>(pending_.data(), kHeaderSize));
            // The size is checked before any payload is gathered: 16384 passes, 16385 closes.
            // Replies and commands of earlier packets in the same call stay in the output vectors,
            // and the state is not reset, so the connection must not be fed again after Close.
            if (!header_ || header_->size > kMaxPayload) return Outcome::Close;
        }
        // A size of 0 passes at once, so a request without payload is served as soon as its header
        // is complete.
        if (pending_.size() < kHeaderSize + header_->size) continue;
        // The payload is a view into pending_, so the clearing has to come after this call.
        Handle(*header_, std::span<const uint8_t>(pending_).subspan(kHeaderSize), device, replies, commands);
        pending_.clear();
        header_.reset();
    }
    return Outcome::Open;
}

void Connection::Handle(const Header& header, std::span<const uint8_t> payload, const SdkDevice* device,
                        std::vector<uint8_t>& replies, std::vector<Command>& commands) {
    // Serve runs first because it may change the version tested below, and its replies therefore
    // precede the acknowledgement. Below version 6 the status is dropped, so a refused request
    // gets no answer at all.
    const AckStatus status = Serve(header, payload, device, replies, commands);
    // Every request is acknowledged once the client speaks version 6, the version request that agreed on it too.
    if (!Acknowledges()) return;
    ByteWriter w;
    w.U32(header.packetId);
    w.U32(static_cast<uint32_t>(status));
    Append(replies, Packet(header.deviceIndex, kAck, w.Bytes()));
}

const SdkDevice* Connection::Named(const Header& header, const SdkDevice* device) const {
    if (device == nullptr) return nullptr;
    return header.deviceIndex == (Acknowledges() ? device->id : 0) ? device : nullptr;
}

AckStatus Connection::Serve(const Header& header, std::span<const uint8_t> payload, const SdkDevice* device,
                            std::vector<uint8_t>& replies, std::vector<Command>& commands) {
    switch (header.packetId) {
        case kRequestControllerCount: {
            ByteWriter w;
            w.U32(device ? 1 : 0);
            // The id follows the count only when there is a device; without one the reply is just
            // the count 0.
            if (Acknowledges() && device) w.U32(device->id);
            Append(replies, Packet(0, kRequestControllerCount, w.Bytes()));
            return AckStatus::Ok;
        }
        case kRequestControllerData: {
            // From version 6 on the payload is not read: the block has the agreed version. Below, the version
            // asked for, at most the last one without ids.
            uint32_t asked = version_;
            if (!Acknowledges()) {
                // A payload that cannot be read counts as version 0, and a request for 9 gets 5.
                // For a client that never negotiated, the result is also remembered, as
                // ParseVersion needs it to read that client's mode blocks later.
                asked = std::min(DecodeU32Payload(payload).value_or(0), kIdsVersion - 1);
                if (!negotiated_) dataVersion_ = asked;
            }
            const SdkDevice* named = Named(header, device);
            if (named == nullptr) return AckStatus::BadId;
            // An inconsistent device is reported as an error instead of being encoded, as clients
            // index by its active mode and map cells.
            if (!IsConsistent(*named)) return AckStatus::Error;
            Append(replies, Packet(header.deviceIndex, kRequestControllerData, EncodeControllerBlock(*named, asked)));
            return AckStatus::Ok;
        }
        case kRequestProtocolVersion: {
            const std::optional<uint32_t> asked = DecodeU32Payload(payload);
            if (!asked) return AckStatus::BadData;
            // The agreed version is the lower of the two, while the reply carries the server's
            // highest: a client asking for 4 is told 6 and served at 4.
            version_ = std::min(*asked, kHighestVersion);
            negotiated_ = true;
            AppendU32Reply(replies, 0, kRequestProtocolVersion, kHighestVersion);
            if (Acknowledges()) Append(replies, Packet(0, kServerName, TextPayload(identity_.name)));
            return AckStatus::Ok;
        }
        case kSetClientName: clientName_ = DecodeText(payload, kClientNameLimit); return AckStatus::Ok;
        case kSetClientFlags: {
            if (!Acknowledges()) return AckStatus::Unsupported;
            const std::optional<uint32_t> flags = DecodeU32Payload(payload);
            if (!flags) return AckStatus::BadData;
            clientFlags_ = *flags;
            AppendU32Reply(replies, 0, kServerFlagsReply, kServerFlags);
            return AckStatus::Ok;
        }
        case kSetClientHostName:
            if (!Acknowledges()) return AckStatus::Unsupported;
            clientHostName_ = DecodeText(payload, kClientNameLimit);
            Append(replies, Packet(0, kServerHostName, TextPayload(identity_.hostName)));
            return AckStatus::Ok;
        case kRequestRescanDevices: return AckStatus::Ok;  // the keyboard's coming and going is followed anyway
        case kRequestProfileList:
        case kRequestPluginList: AppendEmptyList(replies, header.packetId); return AckStatus::Ok;
        default: break;
    }
    if (!NamesDevice(header.packetId, Acknowledges())) return AckStatus::Unsupported;  // its bytes were skipped
    const SdkDevice* named = Named(header, device);
    if (named == nullptr) return AckStatus::BadId;
    return ServeDevice(header, payload, *named, commands);
}

AckStatus Connection::ServeDevice(const Header& header, std::span<const uint8_t> payload, const SdkDevice& device,
                                  std::vector<Command>& commands) {
    const std::size_t leds = device.leds.size();
    switch (header.packetId) {
        case kUpdateLeds: {
            const auto update = DecodeUpdateLeds(payload);
            if (!update || !LedsFit(0, update->colours.size(), leds)) return AckStatus::BadData;
            commands.push_back(ColoursFrom(0, update->colours));
            return AckStatus::Ok;
        }
        case kUpdateZoneLeds: {
            // The one zone holds every LED from the first.
            const auto update = DecodeUpdateZoneLeds(payload);
            if (!update || update->zone != 0 || !LedsFit(0, update->colours.size(), leds)) return AckStatus::BadData;
            commands.push_back(ColoursFrom(0, update->colours));
            return AckStatus::Ok;
        }
        case kUpdateSingleLed: {
            const auto update = DecodeUpdateSingleLed(payload);
            // The sign is tested before the cast to an unsigned type. With 104 LEDs, 0 to 103 are
            // accepted.
            if (!update || update->led < 0 || static_cast<std::size_t>(update->led) >= leds) return AckStatus::BadData;
            commands.push_back(ColoursFrom(static_cast<std::size_t>(update->led), {update->colour}));
            return AckStatus::Ok;
        }
        // The index 0 here is only a filler and does not select the first mode.
        case kSetCustomMode: commands.push_back(Command{Command::Kind::SetCustomMode, {}, 0, {}}); return AckStatus::Ok;
        case kUpdateMode:
        case kSaveMode: {
            const auto update = DecodeUpdateMode(payload, ParseVersion());
            // The index must be checked before it is used on device.modes below.
            if (!update || update->modeIndex < 0 || static_cast<std::size_t>(update->modeIndex) >= device.modes.size())
                return AckStatus::BadData;
            const auto mode =
                AcceptedMode(device.modes[static_cast<std::size_t>(update->modeIndex)], update->mode, ParseVersion());
            if (!mode) return AckStatus::BadData;
            commands.push_back(
                Command{header.packetId == kSaveMode ? Command::Kind::SaveMode : Command::Kind::UpdateMode,
                        {},
                        update->modeIndex,
                        *mode});
            return AckStatus::Ok;
        }
        case kUpdateZoneMode: {
            // The zone has no modes of its own: it may only go on following the device.
            const auto update = DecodeUpdateZoneMode(payload, ParseVersion());
            // An index of -1 is accepted without a command, 0 and above is NotAllowed, and
            // anything below -1 is BadData.
            if (!update || update->zone != 0 || update->modeIndex < kZoneFollowsDevice) return AckStatus::BadData;
            return update->modeIndex == kZoneFollowsDevice ? AckStatus::Ok : AckStatus::NotAllowed;
        }
        default: return AckStatus::NotAllowed;  // zone sizes, segments, configuration: the keyboard is fixed
    }
}

std::vector<uint8_t> DeviceListUpdatedPacket() { return Packet(0, kDeviceListUpdated); }

std::vector<uint8_t> SignalUpdatePacket(const SdkDevice& device, UpdateReason reason) {
    ByteWriter w;
    w.U32(0);  // inner size, set at the end
    w.U32(static_cast<uint32_t>(reason));
    if (reason == UpdateReason::Leds) {
        // The count travels as a u16, so the list is cut to what it can express and the loop
        // writes exactly that many.
        const std::size_t n = std::min<std::size_t>(device.colours.size(), std::numeric_limits<uint16_t>::max());
        w.U16(static_cast<uint16_t>(n));
        for (std::size_t i = 0; i < n; ++i) w.U32(device.colours[i]);
    } else {
        // Only clients of version 6 receive this push, so the layout is fixed and not taken from a
        // connection.
        const std::vector<uint8_t> block = EncodeControllerBlock(device, kIdsVersion);
        w.Bytes().insert(w.Bytes().end(), block.begin() + kBlockSizeBytes, block.end());
    }
    // The size includes its own field: 104 colours give 4 + 4 + 2 + 416 = 426.
    w.PatchU32(0, static_cast<uint32_t>(w.Size()));
    return Packet(device.id, kSignalUpdate, w.Bytes());
}

}  // namespace tessel::openrgb
