// The program's own cost of talking to the keyboard: exchanges against the in-process simulated keyboard with
// zero reply latency, so what is measured is framing, the check value, the reply slot and the callback hand-off.
// Goal: under 10 us per exchange, 1% of a 1 ms USB frame. Only the exchanges are timed, not the clearing of
// the keyboard's request log between them.
#include <benchmark/benchmark.h>

#include <chrono>

#include "device/command_set.h"
#include "tests/support/sim_link.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMicrosecondsPerExchange = 10.0;
// A key block goes out in reports of kReportDataCapacity bytes, one exchange each.
constexpr std::size_t kKeyBlockExchanges =
    (tessel::kKeyBlockSize + tessel::kReportDataCapacity - 1) / tessel::kReportDataCapacity;

// Times step once; the iteration's time is the step's. Returns the step's seconds.
double TimeIteration(benchmark::State& state, const auto& step) {
    const auto start = Clock::now();
    step();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    return seconds;
}

void ReportPerExchange(benchmark::State& state, double totalSeconds, std::size_t exchangesPerIteration) {
    const double exchanges = static_cast<double>(state.iterations() * exchangesPerIteration);
    state.counters["us_per_exchange"] = exchanges > 0 ? totalSeconds * 1e6 / exchanges : 0;
    state.counters["us_per_exchange_goal"] = kGoalMicrosecondsPerExchange;
}

// Keeps the keyboard's request log from growing.
void ClearRequestLog(tessel::sim::SimKeyboard& keyboard) {
    std::lock_guard lock(keyboard.Lock());
    keyboard.Received().clear();
}

void BM_ExchangeCommand(benchmark::State& state) {
    auto sim = tessel::test::MakeSimLink(tessel::TransportTimings{});
    tessel::Report request{};
    tessel::FrameRequest(request, static_cast<uint8_t>(tessel::CommandCode::BeginUpdate), 0, 0);
    tessel::StampChecksum(request);
    tessel::Report reply{};
    double total = 0;
    for (auto _ : state) {
        int result = tessel::kResultDone;
        total += TimeIteration(state, [&] {
            std::size_t length = 0;
            result = tessel::ExchangeCommand(*sim.link, request, reply.data(), reply.size(), &length);
        });
        if (result != tessel::kResultDone) state.SkipWithError("exchange failed");
        benchmark::DoNotOptimize(reply);
        ClearRequestLog(sim.keyboard);
    }
    ReportPerExchange(state, total, 1);
}
BENCHMARK(BM_ExchangeCommand)->UseManualTime();

void BM_WriteKeyBlock480(benchmark::State& state) {
    auto sim = tessel::test::MakeSimLink(tessel::TransportTimings{});
    std::array<uint8_t, tessel::kKeyBlockSize> block{};
    block.fill(0x5A);
    double total = 0;
    for (auto _ : state) {
        int result = tessel::kResultDone;
        total += TimeIteration(state, [&] { result = tessel::WriteKeyBlock(*sim.link, block, 1); });
        if (result != tessel::kResultDone) state.SkipWithError("write failed");
        ClearRequestLog(sim.keyboard);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tessel::kKeyBlockSize);
    ReportPerExchange(state, total, kKeyBlockExchanges);
}
BENCHMARK(BM_WriteKeyBlock480)->UseManualTime();

}  // namespace
