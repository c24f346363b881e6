#include "device/command_set.h"

#include <algorithm>
#include <thread>

namespace tessel {

namespace {

// Maps a finished exchange and its reply's status byte to a command result.
int MapStatus(int exchangeResult, const Report& reply) {
    if (exchangeResult != kResultDone) return exchangeResult;
    switch (reply[kReportStatusOffset]) {
        case kStatusFailFF: return kResultStatusFF;
        case kStatusFailFE: return kResultStatusFE;
        default: return kResultDone;
    }
}

// Runs one exchange. The reply must carry its status byte, and for a read the dataWanted bytes from byte 8 on:
// a shorter reply is a failed exchange, so that the zeros left in the buffer are never taken for data.
int Exchange(DeviceLink& link, Report& request, Report& reply, std::size_t dataWanted = 0) {
    StampChecksum(request);
    reply.fill(0);
    std::size_t length = 0;
    const int result = ExchangeCommand(link, request, reply.data(), reply.size(), &length);
    if (result != kResultDone) return result;
    if (length <= kReportStatusOffset) return kResultShortReply;
    const int mapped = MapStatus(result, reply);
    if (mapped != kResultDone) return mapped;
    return length < kReportDataOffset + dataWanted ? kResultShortReply : kResultDone;
}

int PlainCommand(DeviceLink& link, CommandCode code) {
    Report request{};
    Report reply{};
    FrameRequest(request, static_cast<uint8_t>(code), 0, 0);
    return Exchange(link, request, reply);
}

// Moves limit bytes in chunks of 56 from base address on. The request is cleared only once, so a short last
// chunk of a write still carries bytes of the chunk before it (they enter the checksum; the keyboard ignores
// them). Exactly one of source and destination is given.
int ChunkedTransfer(DeviceLink& link, CommandCode code, uint16_t base, std::size_t limit, const uint8_t* source,
                    uint8_t* destination) {
    Report request{};
    Report reply{};
    for (std::size_t offset = 0; offset < limit; offset += kReportDataCapacity) {
        const std::size_t chunk = std::min(kReportDataCapacity, limit - offset);
        FrameRequest(request, static_cast<uint8_t>(code), static_cast<uint8_t>(chunk),
                     static_cast<uint16_t>(base + offset));
        if (source != nullptr) std::copy_n(source + offset, chunk, request.begin() + kReportDataOffset);
        const int result = Exchange(link, request, reply, destination != nullptr ? chunk : 0);
        if (result != kResultDone) return result;
        if (destination != nullptr) std::copy_n(reply.begin() + kReportDataOffset, chunk, destination + offset);
    }
    return kResultDone;
}

bool ValidProfile(int profile) { return profile >= 0 && profile < kProfileCount; }

uint16_t KeyBlockAddress(int profile) { return static_cast<uint16_t>(profile * kKeyBlockStride); }

}  // namespace

// An update sequence keeps the link's turn from its BeginUpdate to its EndUpdate, so no other thread's
// exchange or sequence reaches the keyboard in between. A BeginUpdate that fails opens no sequence: callers
// that give up at once leave the link free, and the reports of one that carries on go out one by one.
int BeginUpdate(DeviceLink& link) {
    std::lock_guard turn(link.Turn());
    const int result = PlainCommand(link, CommandCode::BeginUpdate);
    if (result == kResultDone) link.Turn().KeepForSequence();
    return result;
}

int EndUpdate(DeviceLink& link) {
    std::lock_guard turn(link.Turn());  // the turn passes on once this report is done with, whatever its result
    link.Turn().ReleaseSequence();
    Report request{};
    Report reply{};
    FrameRequest(request, static_cast<uint8_t>(CommandCode::EndUpdate), 0, 0);
    std::this_thread::sleep_for(link.Timings().endUpdatePause);
    return Exchange(link, request, reply);
}

int TestCommand(DeviceLink& link) { return PlainCommand(link, CommandCode::TestCommand); }

int ReadSettings(DeviceLink& link, std::span<uint8_t, kSettingsSize> destination) {
    Report request{};
    Report reply{};
    FrameRequest(request, static_cast<uint8_t>(CommandCode::ReadSettings), kSettingsSize, 0);
    const int result = Exchange(link, request, reply, kSettingsSize);
    if (result == kResultDone) {
        std::copy_n(reply.begin() + kReportDataOffset, kSettingsSize, destination.begin());
    }
    return result;
}

int WriteSettings(DeviceLink& link, std::span<const uint8_t, kSettingsSize> source) {
    Report request{};
    Report reply{};
    FrameRequest(request, static_cast<uint8_t>(CommandCode::WriteSettings), kSettingsSize, 0);
    std::copy(source.begin(), source.end(), request.begin() + kReportDataOffset);
    return Exchange(link, request, reply);
}

int ReadLighting(DeviceLink& link, std::span<uint8_t, kLightingReadSize> destination, uint8_t length,
                 uint16_t address) {
    Report request{};
    Report reply{};
    FrameRequest(request, static_cast<uint8_t>(CommandCode::ReadLighting), length, address);
    const int result = Exchange(link, request, reply, kLightingReadSize);
    if (result == kResultDone) {
        std::copy_n(reply.begin() + kReportDataOffset, kLightingReadSize, destination.begin());
    }
    return result;
}

int WriteLighting(DeviceLink& link, std::span<const uint8_t> source, uint16_t address) {
    const std::size_t length = std::min(source.size(), kReportDataCapacity);
    Report request{};
    Report reply{};
    FrameRequest(request, static_cast<uint8_t>(CommandCode::WriteLighting), static_cast<uint8_t>(length), address);
    std::copy_n(source.begin(), length, request.begin() + kReportDataOffset);
    return Exchange(link, request, reply);
}

int ReadKeyBlock(DeviceLink& link, std::span<uint8_t, kKeyBlockSize> destination, int profile) {
    if (!ValidProfile(profile)) return kResultBadProfile;
    return ChunkedTransfer(link, CommandCode::ReadKeyBlock, KeyBlockAddress(profile), kKeyBlockSize, nullptr,
                           destination.data());
}

int WriteKeyBlock(DeviceLink& link, std::span<const uint8_t, kKeyBlockSize> source, int profile) {
    if (!ValidProfile(profile)) return kResultBadProfile;
    return ChunkedTransfer(link, CommandCode::WriteKeyBlock, KeyBlockAddress(profile), kKeyBlockSize, source.data(),
                           nullptr);
}

int ReadMacroArea(DeviceLink& link, std::span<uint8_t> destination) {
    return ChunkedTransfer(link, CommandCode::ReadMacroArea, 0, destination.size(), nullptr, destination.data());
}

int WriteMacroArea(DeviceLink& link, std::span<const uint8_t> source) {
    return ChunkedTransfer(link, CommandCode::WriteMacroArea, 0, source.size(), source.data(), nullptr);
}

int ReadDefaultMatrix(DeviceLink& link, std::span<uint8_t, kKeyBlockSize> destination) {
    return ChunkedTransfer(link, CommandCode::ReadDefaultMatrix, 0, kKeyBlockSize, nullptr, destination.data());
}

int WriteKeyColours(DeviceLink& link, std::span<const uint8_t> source, int bank, int firstKey) {
    const std::size_t length = std::min(source.size(), kReportDataCapacity);
    const auto address = static_cast<uint16_t>(bank * kColourBankStride + firstKey * 3);
    Report request{};
    Report reply{};
    FrameRequest(request, static_cast<uint8_t>(CommandCode::WriteKeyColours), static_cast<uint8_t>(length), address);
    std::copy_n(source.begin(), length, request.begin() + kReportDataOffset);
    return Exchange(link, request, reply);
}

int EnterBootMode(DeviceLink& link) {
    Report report{};
    report[0] = kCommandReportId;
    report[kReportCommandOffset] = static_cast<uint8_t>(CommandCode::EnterBootMode);
    report[kReportLengthOffset] = static_cast<uint8_t>(CommandCode::EnterBootMode);
    return PostCommand(link, report);
}

}  // namespace tessel
