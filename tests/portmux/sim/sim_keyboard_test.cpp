/*
 * Checks the simulated keyboard by itself and, in the last test, through the request library that
 * sits on top of it. The first tests build framed requests with a valid checksum, hand them
 * straight to the model and look at the status byte of the reply or at the memory left behind.
 * Others look at the factory memory and its serialised form without sending anything. The last one
 * registers an asynchronous read, lets the simulation send a consumer code and unplug, and then
 * compares the notifications its callback collected.
 */
#include "portmux/sim/sim_keyboard.h"

#include <gtest/gtest.h>

#include "portmux/sim/sim_portmux.h"
#include "tests/support/sim_link.h"

namespace tessel::sim {
namespace {

Report Request(uint8_t command, uint8_t length, uint16_t address) {
    Report r{};
    FrameRequest(r, command, length, address);
    // Stamped last, once the header is in place; a change to the frame after this makes the
    // checksum stale, which the first test uses.
    StampChecksum(r);
    return r;
}

TEST(SimKeyboard, RefusesBadChecksumsAndAddressesOutsideAnArea) {
    SimKeyboard keyboard;
    Report badChecksum = Request(0x03, 44, 0);
    badChecksum[1] ^= 1;
    const Report outside = Request(0x08, 56, 3 * 512);  // past the third key block
    // Starts 10 bytes before the end of the macro area and asks for 56, so the start is inside and
    // the last 46 bytes are not.
    const Report pastCapacity = Request(0x0A, 56, kDefaultMacroCapacityUnits * 128 - 10);
    for (const Report& r : {badChecksum, outside, pastCapacity}) {
        const auto reply = keyboard.HandleRequest(r);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ((*reply)[kReportStatusOffset], 0xFF);
    }
    EXPECT_EQ(keyboard.Memory(), FactoryMemory());
}

TEST(SimKeyboard, FailedCommandFailsEveryReplyToItAndNoOther) {
    SimKeyboard keyboard;
    keyboard.Faults().failCommand = 0x0F;
    const Report matrixRead = Request(0x0F, 56, 0);
    const Report settingsRead = Request(0x03, 44, 0);
    auto status = [&](const Report& r) {
        const auto reply = keyboard.HandleRequest(r);
        // -1 stands for no reply at all, which no status byte can equal.
        return reply ? int{(*reply)[kReportStatusOffset]} : -1;
    };
    // Repeated to show that the fault stays until it is reset, not just for one reply.
    for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(status(matrixRead), 0xFE) << "attempt " << attempt;
    EXPECT_EQ(status(settingsRead), 0x00);
    keyboard.Faults().failCommand.reset();
    EXPECT_EQ(status(matrixRead), 0x00);
}

TEST(SimKeyboard, FactoryMatrixPutsKeysAtTheirLedIndex) {
    const SimMemory memory = FactoryMemory();
    auto entry = [&](int position) {
        // Each position takes three bytes, so position 61 is read from bytes 183 to 185.
        return std::array<uint8_t, 3>{memory.defaultMatrix[position * 3], memory.defaultMatrix[position * 3 + 1],
                                      memory.defaultMatrix[position * 3 + 2]};
    };
    EXPECT_EQ(entry(61), (std::array<uint8_t, 3>{2, 2, 0x04}));   // A
    EXPECT_EQ(entry(100), (std::array<uint8_t, 3>{2, 1, 0x01}));  // left Ctrl
    EXPECT_EQ(entry(14), (std::array<uint8_t, 3>{2, 2, 0x46}));   // Print Screen
    EXPECT_EQ(entry(94), (std::array<uint8_t, 3>{6, 0xA2, 1}));   // G2
    EXPECT_EQ(entry(13), (std::array<uint8_t, 3>{0, 0, 0}));      // no key there
    // Every profile starts as the default matrix.
    EXPECT_TRUE(std::equal(memory.defaultMatrix.begin(), memory.defaultMatrix.end(), memory.keyBlocks.begin() + 1024));
}

TEST(SimKeyboard, StateSerialisationRoundTripsAndRefusesEveryTruncation) {
    SimMemory memory = FactoryMemory();
    // Values set here differ from a plain factory image, so a reader that just returned factory
    // memory would not pass.
    memory.macroArea[100] = 0x42;
    memory.colours[7] = 9;
    const std::vector<uint8_t> bytes = SerializeMemory(memory);
    const auto back = DeserializeMemory(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, memory);
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{8}, bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_FALSE(DeserializeMemory(std::span(bytes).first(cut)).has_value()) << cut;
    }
    std::vector<uint8_t> badMagic = bytes;
    badMagic[0] ^= 0xFF;
    EXPECT_FALSE(DeserializeMemory(badMagic).has_value());
}

TEST(SimPortmux, ConsumerCodesAndPresenceReachReadsWithTheirTags) {
    auto sim = tessel::test::MakeSimLink();
    // Static because the callback has to convert to a plain function pointer and so cannot capture
    // locals; cleared in case the test runs more than once in a process.
    static std::vector<PortmuxNotification> seen;
    static std::mutex seenMutex;
    seen.clear();
    auto record = [](const PortmuxNotification* n) {
        std::lock_guard lock(seenMutex);
        seen.push_back(*n);
        // The copy is kept after the callback returns, so it must not hold on to the
        // notification's data pointer.
        seen.back().data = nullptr;
        return 1;
    };
    PortmuxCallback callback = record;
    const Selector consumer = ConsumerSelector();
    uint32_t id = 0;
    // The check value covers the selector, the callback and the tag, so it has to be computed from
    // the same values the request passes.
    const uint32_t check =
        ComputeCheckValue(consumer, CallbackWord(reinterpret_cast<const void*>(callback)), kTagConsumer, {});
    ASSERT_EQ(sim.link->Library().RequestAsyncRead(consumer.data(), callback, kTagConsumer, check + 1, &id), 0)
        << "a wrong check value is refused";
    ASSERT_EQ(sim.link->Library().RequestAsyncRead(consumer.data(), callback, kTagConsumer, check, &id), 1);
    EXPECT_NE(id, 0u);

    sim.portmux.SendConsumerCode(0x02FF);
    sim.portmux.SetPlugged(false);
    // Comes before the count below, which expects exactly the code and the unplugging, in that
    // order.
    sim.portmux.Drain();
    std::lock_guard lock(seenMutex);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, 1u);
    EXPECT_EQ(seen[0].tag, kTagConsumer);
    EXPECT_EQ(seen[0].usage, 0x02FF);
    EXPECT_EQ(seen[1].kind, 0u);
    EXPECT_EQ(seen[1].value, 0u);
    EXPECT_EQ(sim.link->Library().DeleteRequestFromUnitId(id), 1);
}

}  // namespace
}  // namespace tessel::sim
