// Sending a user mode's per-key colours (the update bracket around nine 54-byte colour writes) to the simulated
// keyboard answering each report after 1 ms, with the transport's own timings. Goal: wall time at most 1.05x the
// floor the keyboard sets, which is the reports sent x the reply time plus the pause the transport keeps before
// the end-of-update report.
//
// As in the Apply benchmark, the link also measures how long each reply really took to arrive, so "own_ratio"
// shows what the program adds to the simulated keyboard's own time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "abi/check_value.h"
#include "config/key_button_map.h"
#include "lighting/lighting_model.h"
#include "profiles/light_mode_file.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReplyTime = std::chrono::milliseconds(1);  // the keyboard's answer time per report
constexpr double kGoalRatio = 1.05;
constexpr int kUserMode = 2;

// The library callback carries no user data, so the timed link and its clock are process-wide.
std::atomic<tessel::DeviceLink*> g_timedLink{nullptr};
std::atomic<Clock::rep> g_sentAt{0};     // when the last report went out
std::atomic<Clock::rep> g_replyTime{0};  // sum of send-to-delivery times since the last reset

int TimedWrite(const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length, uint32_t check,
               uint32_t* idSlot) {
    g_sentAt = Clock::now().time_since_epoch().count();
    return tessel::sim::SimPortmux::RequestWriteOne(selector, a, b, data, length, check, idSlot);
}

int TimedReplies(const PortmuxNotification* n) {
    tessel::DeviceLink* link = g_timedLink.load();
    if (link != nullptr && n->kind == 1 && n->tag == tessel::kTagCommand && link->ReplyAwaited()) {
        g_replyTime += Clock::now().time_since_epoch().count() - g_sentAt.load();
        tessel::DeliverReply(*link, n->value, n->data);
    }
    return 1;
}

// A second link on the simulated keyboard (reset by MakeSimLink) whose writes and replies are timed.
std::unique_ptr<tessel::DeviceLink> MakeTimedLink() {
    tessel::RequestLibrary table = tessel::sim::SimPortmux::InProcessTable();
    table.RequestWriteOne = &TimedWrite;
    auto link = std::make_unique<tessel::DeviceLink>(table, tessel::TransportTimings{});
    const tessel::Selector selector = tessel::CommandSelector();
    const auto callback = &TimedReplies;
    const uint32_t check = tessel::ComputeCheckValue(
        selector, tessel::CallbackWord(reinterpret_cast<const void*>(callback)), tessel::kTagCommand, {});
    link->Library().RequestAsyncRead(selector.data(), callback, tessel::kTagCommand, check, nullptr);
    g_timedLink = link.get();
    return link;
}

// A keyboard answering in 1 ms, and a user mode of profile 0 whose every key is painted.
struct PaintedMode {
    tessel::test::SimLink sim = tessel::test::MakeSimLink(tessel::TransportTimings{});
    std::unique_ptr<tessel::DeviceLink> link = MakeTimedLink();
    tessel::test::TempFolder folder;
    tessel::UserColourFiles files{folder.Path() / "Morvane", folder.Path() / "Morvane" / "wskb.ini",
                                  folder.Path() / "Morvane" / "UserDengColor_", folder.Path() / "none.userd"};
    tessel::LightingModel model;

    PaintedMode() {
        tessel::EnsureUserDataFolder(files);
        tessel::WritePresentMode(files, 0, kUserMode);
        for (int led = 0; led < tessel::kLedCount; ++led)
            tessel::WriteKeyColour(files, 0, kUserMode, led, static_cast<uint32_t>(led * 0x010203), led % 2);
        model.LoadUserModeColours(*link, files);
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().latency = kReplyTime;
        sim.keyboard.Received().clear();
    }
    ~PaintedMode() { g_timedLink = nullptr; }

    std::size_t TakeReportCount() {
        std::lock_guard lock(sim.keyboard.Lock());
        const std::size_t count = sim.keyboard.Received().size();
        sim.keyboard.Received().clear();
        return count;
    }
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs one operation per iteration and reports its median wall time against the floor.
template <typename Operation>
void MeasureAgainstTheFloor(benchmark::State& state, PaintedMode& mode, Operation operation) {
    std::vector<double> wallMs, keyboardMs;
    std::size_t reports = 0;
    for (auto _ : state) {
        g_replyTime = 0;
        const auto start = Clock::now();
        const bool done = operation();
        const Clock::duration wall = Clock::now() - start;
        if (!done) {
            state.SkipWithError("the keyboard did not take the colours");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(wall).count());
        wallMs.push_back(Milliseconds(wall));
        keyboardMs.push_back(Milliseconds(Clock::duration(g_replyTime.load())));
        reports = mode.TakeReportCount();
    }
    const double pausesMs = Milliseconds(mode.link->Timings().endUpdatePause);
    const double floorMs = Milliseconds(kReplyTime * reports) + pausesMs;
    const double wall = Median(wallMs);
    const double simulated = Median(keyboardMs) + pausesMs;
    state.counters["reports"] = static_cast<double>(reports);
    state.counters["wall_ms"] = wall;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = wall / floorMs;
    state.counters["ratio_goal"] = kGoalRatio;
    state.counters["sim_ms"] = simulated;
    state.counters["own_ratio"] = wall / simulated;
}

// The goal: one full send of the table, as painting, a new base colour and choosing a mode end with.
void BM_SendKeyColours(benchmark::State& state) {
    PaintedMode mode;
    MeasureAgainstTheFloor(state, mode, [&] { return mode.model.SendKeyColours(*mode.link).Ok(); });
}

// No goal: choosing a mode also reads the mode's colours from its light-mode file before the same send.
void BM_LoadUserModeColours(benchmark::State& state) {
    PaintedMode mode;
    MeasureAgainstTheFloor(state, mode, [&] { return mode.model.LoadUserModeColours(*mode.link, mode.files).Ok(); });
}

constexpr double kLongestBlockGoalMs = 50;

// A new base colour with every key of the mode following it, the most that path does: the window thread is busy
// from the colour button's choice until the file is written and the colours are sent. Goal: its longest block
// over the run at most 50 ms (a pause a user notices). The colour alternates, so that each choice is a new one.
void BM_RecolourBaseKeys(benchmark::State& state) {
    PaintedMode mode;
    std::vector<tessel::LedColour> flagged;
    for (int led = 0; led < tessel::kLedCount; ++led) flagged.push_back({led, 0x102030u, 1});
    tessel::WriteKeyColours(mode.files, 0, kUserMode, flagged);
    mode.model.LoadUserModeColours(*mode.link, mode.files);
    mode.TakeReportCount();
    double longestMs = 0;
    std::size_t keys = 0;
    uint32_t colour = 0x0000FF;
    for (auto _ : state) {
        colour ^= 0x00FFFF;
        const auto start = Clock::now();
        keys = mode.model.RecolourBaseKeys(*mode.link, mode.files, colour).size();
        const Clock::duration wall = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(wall).count());
        longestMs = std::max(longestMs, Milliseconds(wall));
        mode.TakeReportCount();
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["longest_block_ms"] = longestMs;
    state.counters["longest_block_ms_goal"] = kLongestBlockGoalMs;
}

}  // namespace

BENCHMARK(BM_RecolourBaseKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SendKeyColours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LoadUserModeColours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
