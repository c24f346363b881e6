// The keyboard's commands: each reads or writes one of its memory areas through the report exchange.
// Every function returns a device result code (device_constants.h); callers test for kResultDone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "device/report_transport.h"

namespace tessel {

enum class CommandCode : uint8_t {
    BeginUpdate = 0x01,
    EndUpdate = 0x02,
    ReadSettings = 0x03,
    WriteSettings = 0x04,
    ReadLighting = 0x05,
    WriteLighting = 0x06,
    ReadKeyBlock = 0x07,
    WriteKeyBlock = 0x08,
    ReadMacroArea = 0x09,
    WriteMacroArea = 0x0A,
    TestCommand = 0x0D,
    ReadDefaultMatrix = 0x0F,
    WriteKeyColours = 0x11,
    EnterBootMode = 0xEE,
};

// An update sequence: from a BeginUpdate that succeeds to its EndUpdate the calling thread keeps the link, and
// every other thread's device call waits for the EndUpdate (report_transport.h). So the thread must not wait
// for another thread that may talk to the keyboard in between. A failed BeginUpdate keeps nothing; EndUpdate
// gives the link back whatever its result.
int BeginUpdate(DeviceLink& link);
int EndUpdate(DeviceLink& link);
int TestCommand(DeviceLink& link);

int ReadSettings(DeviceLink& link, std::span<uint8_t, kSettingsSize> destination);
int WriteSettings(DeviceLink& link, std::span<const uint8_t, kSettingsSize> source);

// Copies reply bytes 8..63 (56 bytes) out whatever the length asked for.
int ReadLighting(DeviceLink& link, std::span<uint8_t, kLightingReadSize> destination, uint8_t length, uint16_t address);
// Sends length bytes of source (none when length is 0); length is at most 56.
int WriteLighting(DeviceLink& link, std::span<const uint8_t> source, uint16_t address);

// Profile 0..2; 3 or more returns kResultBadProfile and sends nothing.
int ReadKeyBlock(DeviceLink& link, std::span<uint8_t, kKeyBlockSize> destination, int profile);
int WriteKeyBlock(DeviceLink& link, std::span<const uint8_t, kKeyBlockSize> source, int profile);

// Byte count 0 returns kResultDone and sends nothing.
int ReadMacroArea(DeviceLink& link, std::span<uint8_t> destination);
int WriteMacroArea(DeviceLink& link, std::span<const uint8_t> source);

int ReadDefaultMatrix(DeviceLink& link, std::span<uint8_t, kKeyBlockSize> destination);

// Writes colours (3 bytes a key, at most 18 keys) of consecutive keys from firstKey into a colour bank 0..3.
int WriteKeyColours(DeviceLink& link, std::span<const uint8_t> source, int bank, int firstKey);

// Sends the boot-mode report without waiting; returns the library's result (1 = accepted).
int EnterBootMode(DeviceLink& link);

}  // namespace tessel
