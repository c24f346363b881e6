// Apply and restore of a full configuration (every key record assigned, macros filling the keyboard's macro area)
// against the simulated keyboard answering each report after 1 ms, with the transport's own timings. Each run
// reports its wall time next to the floor the keyboard sets: reports sent x the reply time, plus the pauses the
// transport requires (the pause before the end-of-update report). Goal: at most 1.05x the floor.
//
// The simulated keyboard's delivery thread itself wakes late, so the link here also measures how long each reply
// really took to arrive; "own_ratio" compares the wall time with that, which is what the program adds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "abi/check_value.h"
#include "bench/support/full_configuration.h"
#include "config/image_file.h"
#include "device/command_set.h"
#include "profiles/apply_changes.h"
#include "profiles/backup_restore.h"
#include "profiles/profile_cache.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kReplyTime = std::chrono::milliseconds(1);  // the keyboard's answer time per report
constexpr double kGoalRatio = 1.05;

// ---- A link that measures the simulated keyboard's real reply times ----

// The library callback carries no user data, so the measured link and its clock are process-wide.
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

// ---- The full configuration ----

struct FullConfiguration {
    tessel::test::SimLink sim = tessel::test::MakeSimLink(tessel::TransportTimings{});
    std::unique_ptr<tessel::DeviceLink> link = MakeTimedLink();
    tessel::AppContext app;
    tessel::DefaultMatrixStore matrix;
    tessel::test::TableTexts texts = tessel::test::ConfigTexts();
    tessel::test::RecordingPrompt prompt;
    tessel::ConfigSets sets;
    tessel::test::TempFolder folder;
    fs::path cache = tessel::GetProfileCachePath(folder.Path(), 0);
    fs::path backup = folder.Path() / "full.fwc";

    FullConfiguration() {
        app.macroCapacity = tessel::sim::kDefaultMacroCapacityUnits * tessel::kMacroCapacityUnit;
        app.activeProfile = 0;  // as read on arrival
        tessel::RefreshDefaultMatrix(*link, matrix);
        tessel::CreateDefaultImage(sets);
        sets.WorkingSource = tessel::ConfigurationSource::Keyboard;  // stands for the configuration read on arrival
        tessel::bench::FillMacroArea(sets.WorkingConfig, app.macroCapacity);
        tessel::bench::AssignEveryKeyRecord(sets.WorkingConfig.image->keyTable, sets.WorkingConfig.MacroCount());
        tessel::CreateImageFile(cache);  // made from the keyboard on arrival; Apply and restore update it
        tessel::BackupConfiguration(sets, backup);
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().latency = kReplyTime;
        sim.keyboard.Received().clear();
    }
    ~FullConfiguration() { g_timedLink = nullptr; }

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

struct Timing {
    double wallMs = 0;      // median wall time of one operation
    double keyboardMs = 0;  // median time the simulated keyboard really took to answer the operation's reports
    std::size_t reports = 0;
};

// Runs one operation per iteration, timing it alone (the iteration's time is the operation's); its reports are
// counted and the keyboard's reply times summed.
template <typename Operation>
Timing Measure(benchmark::State& state, FullConfiguration& full, Operation operation) {
    std::vector<double> wallMs, keyboardMs;
    Timing timing;
    for (auto _ : state) {
        g_replyTime = 0;
        const auto start = Clock::now();
        const bool done = operation();
        const Clock::duration wall = Clock::now() - start;
        if (!done) {
            state.SkipWithError("the keyboard did not take it");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(wall).count());
        wallMs.push_back(Milliseconds(wall));
        keyboardMs.push_back(Milliseconds(Clock::duration(g_replyTime.load())));
        timing.reports = full.TakeReportCount();
    }
    timing.wallMs = Median(wallMs);
    timing.keyboardMs = Median(keyboardMs);
    return timing;
}

// The wall time against the floor: reports x the reply time, plus the pause before the end-of-update report.
void ReportAgainstTheFloor(benchmark::State& state, const FullConfiguration& full, const Timing& timing) {
    const double pausesMs = Milliseconds(full.link->Timings().endUpdatePause);
    const double floorMs = Milliseconds(kReplyTime * timing.reports) + pausesMs;
    state.counters["reports"] = static_cast<double>(timing.reports);
    state.counters["wall_ms"] = timing.wallMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = timing.wallMs / floorMs;
    state.counters["ratio_goal"] = kGoalRatio;
    // What the simulated keyboard really took, pauses included, and the wall time against that: the share of the
    // program itself. Not a goal: the floor above is.
    state.counters["sim_ms"] = timing.keyboardMs + pausesMs;
    state.counters["own_ratio"] = timing.wallMs / (timing.keyboardMs + pausesMs);
}

void BM_ApplyFullConfiguration(benchmark::State& state) {
    FullConfiguration full;
    tessel::ApplyContext context{full.sets, *full.link, full.app, full.matrix, full.prompt, full.texts, full.cache};
    ReportAgainstTheFloor(state, full, Measure(state, full, [&] { return tessel::ApplyPendingChanges(context); }));
}

void BM_RestoreFullConfiguration(benchmark::State& state) {
    FullConfiguration full;
    const tessel::KeyMatrix matrix = tessel::KeyMatrixFromBytes(full.matrix.entries);
    tessel::DownloadContext context{*full.link, full.app, matrix, full.prompt, full.texts};
    ReportAgainstTheFloor(state, full, Measure(state, full, [&] {
                              return tessel::RestoreConfiguration(full.sets, context, full.backup, full.cache) ==
                                     tessel::RestoreResult::Restored;
                          }));
}

// Where the time goes (no goals): one exchange at 1 ms, split into the keyboard's real reply time and what the
// program adds; and the save to the cache file that Apply and restore both make.
void BM_OneExchangeAt1ms(benchmark::State& state) {
    FullConfiguration full;
    const Timing timing = Measure(state, full, [&] { return tessel::BeginUpdate(*full.link) == tessel::kResultDone; });
    state.counters["sim_reply_us"] = timing.keyboardMs * 1000;
    state.counters["own_us"] = (timing.wallMs - timing.keyboardMs) * 1000;
}

void BM_SaveFullConfigurationToCache(benchmark::State& state) {
    FullConfiguration full;
    for (auto _ : state) {
        if (tessel::SaveImageToProfileCache(full.sets, full.cache, true) != 1) state.SkipWithError("not saved");
    }
}

// An Apply takes about 0.2 s: a longer minimum time than make bench gives gives the medians a few runs.
constexpr double kMinSeconds = 2;
BENCHMARK(BM_ApplyFullConfiguration)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(kMinSeconds);
BENCHMARK(BM_RestoreFullConfiguration)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(kMinSeconds);
BENCHMARK(BM_OneExchangeAt1ms)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_SaveFullConfigurationToCache)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
