/*
 * Plays the keyboard's side of the command protocol: a request goes into HandleRequest, Answer
 * checks it and reads or writes one memory area, ApplyFaults spoils or drops the result, and the
 * checksum is stamped last. The areas start from factory values and can be flattened to bytes and
 * rebuilt from them. HandleRequest holds the keyboard's mutex throughout and its helpers take no
 * lock, so a caller must not hold that lock already. Neither the plugged state nor refuseWrites is
 * looked at here; the library side tests them before it passes a request on.
 */
#include "portmux/sim/sim_keyboard.h"

#include <algorithm>
#include <cstring>

#include "abi/byte_order.h"
#include "device/command_set.h"
#include "portmux/sim/sim_factory_matrix.h"

namespace tessel::sim {

namespace {

constexpr uint8_t kStatusOk = 0x00;
constexpr uint8_t kStatusError = 0xFF;
constexpr uint8_t kWrongEchoFlip = 0x80;  // a wrong echo carries the command byte with its top bit flipped

// The factory's effect list and lighting: effect numbers the keyboard offers, in its order.
constexpr uint8_t kFactoryEffects[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

// Expects a zeroed area: the primary colour FF 00 00, for one, writes just its red byte. With
// 42-byte records profile 2 starts at byte 84, and the area after the third record stays zero.
void FactoryLighting(std::array<uint8_t, kLightingAreaSize>& area) {
    for (int profile = 0; profile < kProfileCount; ++profile) {
        uint8_t* record = area.data() + profile * kLightingRecordSize;
        record[0] = 1;     // effect code
        record[1] = 5;     // brightness
        record[2] = 3;     // speed
        record[5] = 0xFF;  // primary colour: red
        record[15] = 3;    // report rate index, the highest
        record[25] = 0x00;
        record[26] = 0xFF;
        record[27] = 0x00;  // second colour: green
        record[30] = 0x00;
        record[31] = 0x00;
        record[32] = 0xFF;  // third colour: blue
    }
}

// A span of an area, or nothing when [address, address + length) does not lie inside it.
uint8_t* AreaSlice(uint8_t* area, std::size_t areaSize, std::size_t address, std::size_t length) {
    // Subtracting instead of adding keeps a huge length from wrapping around. In a 256-byte area,
    // address 200 leaves 56 bytes, so length 56 passes and 57 fails; address 256 passes only with
    // length 0.
    if (address > areaSize || length > areaSize - address) return nullptr;
    return area + address;
}

// Stored little-endian, so the file begins with the bytes 54 53 49 4D.
constexpr uint32_t kStateMagic = 0x4D495354;  // "TSIM"
// Raise this when areas change order or meaning: the size check in DeserializeMemory would not
// notice, and an old file would load into the wrong places.
constexpr uint32_t kStateVersion = 1;

// The saved state starts with the magic word and the version word, then the memory areas in a fixed order.
constexpr std::size_t kStateMagicAt = 0;
constexpr std::size_t kStateVersionAt = 4;
constexpr std::size_t kStateHeaderSize = 8;

template <std::size_t N>
void Append(std::vector<uint8_t>& out, const std::array<uint8_t, N>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Fills the whole container from position at, then moves at past it. There is no bounds check, so
// the caller must have verified the total size first.
template <typename Container>
void Take(std::span<const uint8_t> bytes, std::size_t& at, Container& into) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), into.size(), into.begin());
    at += into.size();
}

}  // namespace

SimMemory FactoryMemory() {
    SimMemory memory;
    memory.settings[kSettingsActiveProfile] = 0;
    memory.settings[kSettingsMacroCapacity] = kDefaultMacroCapacityUnits;
    std::copy(std::begin(kFactoryEffects), std::end(kFactoryEffects), memory.settings.begin() + kSettingsEffectList);
    FactoryLighting(memory.lighting);
    memory.defaultMatrix = FactoryDefaultMatrix();
    // Blocks start one stride apart, but only the matrix bytes are copied; whatever else a stride
    // holds stays zero.
    for (int profile = 0; profile < kProfileCount; ++profile) {
        std::copy(memory.defaultMatrix.begin(), memory.defaultMatrix.end(),
                  memory.keyBlocks.begin() + profile * kKeyBlockStride);
    }
    return memory;
}

// The order of the areas must match the Take calls in DeserializeMemory.
std::vector<uint8_t> SerializeMemory(const SimMemory& memory) {
    std::vector<uint8_t> out(kStateHeaderSize);
    WriteLe32(out, kStateMagicAt, kStateMagic);
    WriteLe32(out, kStateVersionAt, kStateVersion);
    Append(out, memory.settings);
    Append(out, memory.lighting);
    Append(out, memory.keyBlocks);
    Append(out, memory.defaultMatrix);
    Append(out, memory.colours);
    // A vector, which Append does not accept. It is saved at its full limit, not the capacity the
    // settings state, so the file size does not depend on the settings.
    out.insert(out.end(), memory.macroArea.begin(), memory.macroArea.end());
    return out;
}

std::optional<SimMemory> DeserializeMemory(std::span<const uint8_t> bytes) {
    SimMemory memory;
    // A default SimMemory already has its macro vector at full length, so its sizes give the one
    // acceptable file size. Checking that first keeps the header reads and the Take calls inside
    // the input, even when the input is empty.
    const std::size_t expected = kStateHeaderSize + memory.settings.size() + memory.lighting.size() +
                                 memory.keyBlocks.size() + memory.defaultMatrix.size() + memory.colours.size() +
                                 memory.macroArea.size();
    if (bytes.size() != expected) return std::nullopt;
    if (ReadLe32(bytes, kStateMagicAt) != kStateMagic || ReadLe32(bytes, kStateVersionAt) != kStateVersion) {
        return std::nullopt;
    }
    std::size_t at = kStateHeaderSize;
    Take(bytes, at, memory.settings);
    Take(bytes, at, memory.lighting);
    Take(bytes, at, memory.keyBlocks);
    Take(bytes, at, memory.defaultMatrix);
    Take(bytes, at, memory.colours);
    Take(bytes, at, memory.macroArea);
    return memory;
}

SimKeyboard::SimKeyboard() : memory_(FactoryMemory()) {}

// Follows the settings block, so a WriteSettings request moves the limit for later macro reads and
// writes. Byte value 0x40 gives 64 units, 8192 bytes; the largest, 255, just equals the vector's
// length, so no value reaches past it.
std::size_t SimKeyboard::MacroCapacity() const {
    return static_cast<std::size_t>(memory_.settings[kSettingsMacroCapacity]) * kMacroCapacityUnit;
}

std::optional<Report> SimKeyboard::HandleRequest(std::span<const uint8_t, kReportSize> request) {
    std::lock_guard lock(mutex_);
    Report in{};
    std::copy(request.begin(), request.end(), in.begin());
    received_.push_back(in);
    // Decided on the command byte alone, before any checksum test, and without using up a fault
    // counter.
    if (in[kReportCommandOffset] == static_cast<uint8_t>(CommandCode::EnterBootMode)) {
        bootMode_ = true;
        if (watch_) watch_(in, std::nullopt);
        return std::nullopt;
    }
    Report answer = Answer(in);
    std::optional<Report> reply;
    if (ApplyFaults(answer)) {
        // Stamped after the faults, so a spoiled reply still has a matching checksum and the
        // receiver meets the wrong echo or status itself.
        StampChecksum(answer);
        reply = answer;
    }
    if (watch_) watch_(in, reply);
    return reply;
}

bool SimKeyboard::ApplyFaults(Report& reply) {
    // A dropped reply returns at once and uses up no other counter: with dropReplies 1 and
    // wrongEcho 1, the first request gets silence and the second the wrong echo.
    if (faults_.dropReplies > 0) {
        --faults_.dropReplies;
        return false;
    }
    // Must come before the echo is flipped below, or the command would no longer match. An empty
    // failCommand equals no byte.
    if (faults_.failCommand == reply[kReportCommandOffset]) reply[kReportStatusOffset] = faults_.failStatus;
    if (faults_.wrongEcho > 0) {
        --faults_.wrongEcho;
        reply[kReportCommandOffset] ^= kWrongEchoFlip;
    }
    if (faults_.failStatusCount > 0) {
        --faults_.failStatusCount;
        reply[kReportStatusOffset] = faults_.failStatus;
    }
    return true;
}

Report SimKeyboard::Answer(const Report& request) {
    Report reply{};
    std::copy_n(request.begin(), kReportDataOffset, reply.begin());  // echo id, command, length, address
    // Starting from the error status makes each early return below a refusal; only a command that
    // succeeds changes it.
    reply[kReportStatusOffset] = kStatusError;
    const uint16_t stored = ReadLe16(request, kReportChecksumOffset);
    if (request[0] != kCommandReportId || stored != ReportChecksum(request)) return reply;

    const std::size_t length = request[kReportLengthOffset];
    const std::size_t address = ReportAddress(request);
    const uint8_t* data = request.data() + kReportDataOffset;
    uint8_t* out = reply.data() + kReportDataOffset;
    // Tested before any copying, because length bytes may be taken from the request's data field
    // or put into the reply's.
    if (length > kReportDataCapacity) return reply;

    // Reads copy out of an area, writes into it; nullptr target means the address was outside the area.
    auto read = [&](uint8_t* area, std::size_t size, std::size_t count) {
        const uint8_t* from = AreaSlice(area, size, address, count);
        if (from == nullptr) return false;
        std::memcpy(out, from, count);
        return true;
    };
    auto write = [&](uint8_t* area, std::size_t size) {
        uint8_t* to = AreaSlice(area, size, address, length);
        if (to == nullptr) return false;
        std::memcpy(to, data, length);
        return true;
    };

    bool ok = false;
    switch (static_cast<CommandCode>(request[kReportCommandOffset])) {
        // Acknowledged without effect: writes change memory as they arrive, not when EndUpdate
        // comes.
        case CommandCode::BeginUpdate:
        case CommandCode::EndUpdate:
        case CommandCode::TestCommand: ok = true; break;
        // The count is the whole block, whatever length the request gives, so only address 0 fits.
        case CommandCode::ReadSettings: ok = read(memory_.settings.data(), kSettingsSize, kSettingsSize); break;
        case CommandCode::WriteSettings:
            ok = address == 0 && length == kSettingsSize && write(memory_.settings.data(), kSettingsSize);
            break;
        case CommandCode::ReadLighting: ok = read(memory_.lighting.data(), kLightingAreaSize, kLightingReadSize); break;
        case CommandCode::WriteLighting: ok = write(memory_.lighting.data(), kLightingAreaSize); break;
        case CommandCode::ReadKeyBlock: ok = read(memory_.keyBlocks.data(), kKeyAreaSize, length); break;
        case CommandCode::WriteKeyBlock: ok = write(memory_.keyBlocks.data(), kKeyAreaSize); break;
        // Bounded by the stated capacity, not the vector's size: with factory settings a one-byte
        // read at 8192 is refused.
        case CommandCode::ReadMacroArea: ok = read(memory_.macroArea.data(), MacroCapacity(), length); break;
        case CommandCode::WriteMacroArea: ok = write(memory_.macroArea.data(), MacroCapacity()); break;
        case CommandCode::ReadDefaultMatrix: ok = read(memory_.defaultMatrix.data(), kKeyBlockSize, length); break;
        case CommandCode::WriteKeyColours: ok = write(memory_.colours.data(), kColourAreaSize); break;
        default: ok = false; break;
    }
    if (ok) reply[kReportStatusOffset] = kStatusOk;
    return reply;
}

}  // namespace tessel::sim
