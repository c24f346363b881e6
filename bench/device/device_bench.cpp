// The program's own cost of talking to the keyboard: exchanges against the in-process simulated keyboard with
// zero reply latency, so what is measured is framing, the check value, the reply slot and the callback hand-off.
#include <benchmark/benchmark.h>

#include "device/command_set.h"
#include "tests/support/sim_link.h"

namespace {

void BM_ExchangeCommand(benchmark::State& state) {
    auto sim = tessel::testing::MakeSimLink(tessel::TransportTimings{});
    tessel::Report request{};
    tessel::FrameRequest(request, static_cast<uint8_t>(tessel::CommandCode::BeginUpdate), 0, 0);
    tessel::StampChecksum(request);
    tessel::Report reply{};
    for (auto _ : state) {
        std::size_t length = 0;
        const int result = tessel::ExchangeCommand(*sim.link, request, reply.data(), reply.size(), &length);
        if (result != tessel::kResultDone) state.SkipWithError("exchange failed");
        benchmark::DoNotOptimize(reply);
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Received().clear();  // keep the keyboard's request log from growing
    }
}
BENCHMARK(BM_ExchangeCommand);

void BM_WriteKeyBlock480(benchmark::State& state) {
    auto sim = tessel::testing::MakeSimLink(tessel::TransportTimings{});
    std::array<uint8_t, tessel::kKeyBlockSize> block{};
    block.fill(0x5A);
    for (auto _ : state) {
        if (tessel::WriteKeyBlock(*sim.link, block, 1) != tessel::kResultDone) state.SkipWithError("write failed");
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Received().clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tessel::kKeyBlockSize);
}
BENCHMARK(BM_WriteKeyBlock480);

}  // namespace
