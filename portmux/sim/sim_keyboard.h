// The simulated keyboard: its memory areas and how it answers command reports, with faults a test can inject.
// It knows nothing of threads or the request library; sim_portmux serves it through the library interface.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/command_report.h"
#include "device/device_constants.h"

namespace tessel::sim {

inline constexpr std::size_t kLightingAreaSize = 256;  // three 42-byte records; reads may run past them
inline constexpr std::size_t kKeyAreaSize = kKeyBlockStride * kProfileCount;
inline constexpr std::size_t kColourAreaSize = kColourBankStride * kColourBankCount;
inline constexpr std::size_t kMacroAreaLimit = 255 * kMacroCapacityUnit;  // the largest capacity byte 11 can state
inline constexpr uint8_t kDefaultMacroCapacityUnits = 0x40;               // 8 KiB of macro memory

// Everything the keyboard remembers across power cycles.
struct SimMemory {
    std::array<uint8_t, kSettingsSize> settings{};
    std::array<uint8_t, kLightingAreaSize> lighting{};
    std::array<uint8_t, kKeyAreaSize> keyBlocks{};
    std::vector<uint8_t> macroArea = std::vector<uint8_t>(kMacroAreaLimit, 0);
    std::array<uint8_t, kKeyBlockSize> defaultMatrix{};
    std::array<uint8_t, kColourAreaSize> colours{};

    bool operator==(const SimMemory&) const = default;
};

// A keyboard fresh from the factory: profile 0, every key block equal to the default matrix, lighting set.
SimMemory FactoryMemory();

// The state file: a small binary form of SimMemory. Load refuses anything that is not exactly that form.
std::vector<uint8_t> SerializeMemory(const SimMemory& memory);
std::optional<SimMemory> DeserializeMemory(std::span<const uint8_t> bytes);

// Faults, each counted down as replies are produced (failCommand and refuseWrites last until cleared).
struct SimFaults {
    int dropReplies = 0;      // the next n requests get no reply
    int wrongEcho = 0;        // the next n replies carry another command byte
    int failStatusCount = 0;  // the next n replies carry failStatus
    uint8_t failStatus = 0xFE;
    std::optional<uint8_t> failCommand;       // every reply to this command carries failStatus, for good
    bool refuseWrites = false;                // the library refuses every report (RequestWriteOne returns 0)
    std::chrono::microseconds latency{1000};  // delay before each reply is delivered
};

class SimKeyboard {
public:
    SimKeyboard();

    // Answers one request; nullopt when the keyboard stays silent (a dropped reply, or the boot-mode command).
    // A request that changes memory changes it even when its reply is then dropped. Unknown commands, bad
    // checksums and addresses outside an area are answered with status 0xFF and change nothing.
    std::optional<Report> HandleRequest(std::span<const uint8_t, kReportSize> request);

    // Memory access for tests and the state file. Callers of these hold Lock() when other threads run.
    SimMemory& Memory() { return memory_; }
    const SimMemory& Memory() const { return memory_; }
    SimFaults& Faults() { return faults_; }
    std::mutex& Lock() { return mutex_; }

    // Sees every request the keyboard takes, in the order it takes them, with the reply it gives (nullopt when
    // it stays silent). Called on the sender's thread with Lock() held, so it must not call the keyboard.
    // An empty function (the default) watches nothing.
    using RequestWatch = std::function<void(const Report& request, const std::optional<Report>& reply)>;
    void SetRequestWatch(RequestWatch watch) { watch_ = std::move(watch); }

    // Every request received, in order (boot-mode and refused reports included).
    std::vector<Report>& Received() { return received_; }
    bool InBootMode() const { return bootMode_; }

    bool Plugged() const { return plugged_; }
    void SetPlugged(bool plugged) { plugged_ = plugged; }

private:
    Report Answer(const Report& request);
    bool ApplyFaults(Report& reply);  // false when the reply is to be dropped
    std::size_t MacroCapacity() const;

    mutable std::mutex mutex_;
    SimMemory memory_;
    SimFaults faults_;
    std::vector<Report> received_;
    RequestWatch watch_;
    bool bootMode_ = false;
    bool plugged_ = true;
};

}  // namespace tessel::sim
