/*
 * Runs several threads of random macro-area exchanges and update sequences over one link to the
 * simulated keyboard, with faults planned beforehand. Each exchange draws a plan, works out the
 * result it must give, and publishes the plan in a thread-local pointer; the replaced library
 * functions read it there and set the matching fault just before each report. Results are checked
 * per exchange, and after the threads have joined, the keyboard's memory is compared with what
 * their writes should have left. The plan pointer must be set only around the exchange it belongs
 * to.
 */
#include "tests/device/soak_run.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "abi/check_value.h"
#include "device/command_set.h"
#include "device/report_transport.h"
#include "portmux/sim/sim_portmux.h"

namespace tessel::test {

namespace {

using Clock = std::chrono::steady_clock;

// Each thread reads and writes slots of its own part of the macro area, so what a slot holds depends on that
// thread alone and a reply to another thread's request shows by its address.
constexpr std::size_t kSlotSize = kReportDataCapacity;
// Divided evenly among the threads, so the size of each thread's part shrinks as the thread count
// grows.
constexpr std::size_t kMacroBytes = sim::kDefaultMacroCapacityUnits * kMacroCapacityUnit;
constexpr int kUnpluggedStartShare = 10;  // an unplugged start is this many times rarer than a fault on a try

using Slot = std::array<uint8_t, kSlotSize>;

// The faults of one exchange: whether the keyboard is away when it begins, and what each try meets.
struct ExchangePlan {
    bool unpluggedStart = false;
    // One entry per try, in order. Entries after the try that ends the exchange are drawn but have
    // no effect.
    std::array<SoakFault, kExchangeTries> tries{};
};

// What the exchange must return, and whether its request reaches the keyboard's memory.
struct Outcome {
    int result = kResultDone;
    uint8_t status = 0;
    bool reachesKeyboard = false;
};

// Follows the plan as the exchange would, try by try. A refusal ends it at once, a good or slow
// reply ends it with success, and the other faults lead to the next try. For NoReply, WrongEcho,
// None the outcome is first no reply, then no reply again, and finally kResultDone with status 0.
Outcome ExpectedOutcome(const ExchangePlan& plan) {
    if (plan.unpluggedStart) return {kResultNoKeyboard, 0, false};
    Outcome outcome;
    for (SoakFault fault : plan.tries) {
        switch (fault) {
            case SoakFault::Refused:
            // Only the result is replaced, so reachesKeyboard keeps what earlier tries did. With
            // NoReply and then Refused the exchange fails, yet its first report has already
            // changed the keyboard's memory.
            case SoakFault::UnpluggedSend: outcome.result = kResultRefused; return outcome;
            case SoakFault::None:
            case SoakFault::SlowReply: return {kResultDone, 0, true};
            case SoakFault::NoReply:
            case SoakFault::WrongEcho: outcome = {kResultNoReply, 0, true}; break;
            case SoakFault::StatusFF: outcome = {kResultDone, kStatusFailFF, true}; break;
            case SoakFault::StatusFE: outcome = {kResultDone, kStatusFailFE, true}; break;
            case SoakFault::Count: break;
        }
    }
    return outcome;  // the last try's fault decides
}

// ---- The library the link is bound to: the simulated keyboard's, with the calling thread's plan applied to
// each try. Only one exchange sends at a time (the link's reply slot), so a fault set just before a report is
// sent meets exactly that report.

thread_local const ExchangePlan* t_plan = nullptr;
// Index of the next try within the current plan. It is thread-local like the plan, because the
// library functions are called on the thread that runs the exchange.
thread_local int t_try = 0;
// A step (one exchange, or a whole update sequence) has begun and not yet sent its first report.
thread_local bool t_waiting = false;
// Set when the step begins, before its turn on the link is asked for, so time spent waiting for
// other threads is included.
thread_local Clock::time_point t_stepStarted;
thread_local std::chrono::microseconds t_longestWait{0};
std::mutex g_plugMutex;  // an unplugged moment is seen only by the exchange whose plan has it
// A global because the fault changes are passed as plain function pointers, which cannot capture a
// value. It is written before the threads start and only read after that.
std::chrono::microseconds g_slowReply{0};
// Null before the link is registered and after the run, and RouteReplies then ignores what
// arrives.
std::atomic<DeviceLink*> g_link{nullptr};

sim::SimPortmux& Sim() { return sim::SimPortmux::Instance(); }

void ChangeFaults(void (*change)(sim::SimFaults&)) {
    std::lock_guard lock(Sim().Keyboard().Lock());
    change(Sim().Keyboard().Faults());
}

template <typename Call>
int WhileUnplugged(Call call) {
    // Held from the unplug to the replug, so that a device count or a report of another thread
    // waits instead of finding the keyboard gone without a plan for it.
    std::lock_guard plug(g_plugMutex);
    Sim().SetPlugged(false);
    const int result = call();
    Sim().SetPlugged(true);
    return result;
}

// Stands in for the count query. Only a plan with an unplugged start gets the keyboard taken away;
// other callers take the same mutex and so see it plugged in.
int PlannedDeviceCount(const void* selector, uint32_t a, uint32_t b, uint32_t check, uint32_t* idSlot) {
    auto call = [&] { return sim::SimPortmux::RequestGetDeviceCount(selector, a, b, check, idSlot); };
    if (t_plan != nullptr && t_plan->unpluggedStart) return WhileUnplugged(call);
    std::lock_guard plug(g_plugMutex);
    return call();
}

int PlannedWrite(const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length, uint32_t check,
                 uint32_t* idSlot) {
    auto call = [&] { return sim::SimPortmux::RequestWriteOne(selector, a, b, data, length, check, idSlot); };
    // Only the first report of a step ends its wait; resends and later reports of a sequence find
    // the flag cleared. An exchange that ends before sending leaves the flag set, and the next
    // StartStep simply starts the clock anew.
    if (t_waiting) {
        t_waiting = false;
        t_longestWait = std::max(t_longestWait,
                                 std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t_stepStarted));
    }
    // BeginUpdate and EndUpdate run with no plan, so they meet no fault of their own.
    const SoakFault fault = t_plan != nullptr && t_try < kExchangeTries ? t_plan->tries[t_try] : SoakFault::None;
    ++t_try;
    // Leaves before the mutex below is taken, because WhileUnplugged locks the same one and it
    // cannot be locked twice by one thread.
    if (fault == SoakFault::UnpluggedSend) return WhileUnplugged(call);
    // Another thread's unplugged start must not fall on this report either.
    std::lock_guard plug(g_plugMutex);
    switch (fault) {
        case SoakFault::NoReply: ChangeFaults([](sim::SimFaults& f) { f.dropReplies = 1; }); break;
        case SoakFault::WrongEcho: ChangeFaults([](sim::SimFaults& f) { f.wrongEcho = 1; }); break;
        case SoakFault::StatusFF:
            ChangeFaults([](sim::SimFaults& f) {
                f.failStatusCount = 1;
                f.failStatus = kStatusFailFF;
            });
            break;
        case SoakFault::StatusFE:
            ChangeFaults([](sim::SimFaults& f) {
                f.failStatusCount = 1;
                f.failStatus = kStatusFailFE;
            });
            break;
        case SoakFault::Refused: ChangeFaults([](sim::SimFaults& f) { f.refuseWrites = true; }); break;
        case SoakFault::SlowReply: ChangeFaults([](sim::SimFaults& f) { f.latency = g_slowReply; }); break;
        case SoakFault::UnpluggedSend:
        case SoakFault::None:
        case SoakFault::Count: break;
    }
    const int result = call();
    // Clears what is left of the fault, above all refuseWrites and the slow latency, which are not
    // counters that run out by themselves. The next report may belong to another thread and must
    // start without them.
    ChangeFaults([](sim::SimFaults& f) {
        f = sim::SimFaults{};
        f.latency = std::chrono::microseconds(0);
    });
    return result;
}

// Passes on input of the command read only while an exchange waits, so a reply that comes after
// its exchange has given up is dropped here. The return value is 1 in either case.
int RouteReplies(const PortmuxNotification* n) {
    DeviceLink* link = g_link.load();
    if (link != nullptr && n->kind == 1 && n->tag == kTagCommand && link->ReplyAwaited()) {
        DeliverReply(*link, n->value, n->data);
    }
    return 1;
}

// Replaces just the two calls the plan acts on: the device count for an unplugged start, and the
// write for each try. The other entries stay those of the simulated library.
RequestLibrary PlannedLibrary() {
    RequestLibrary table = sim::SimPortmux::InProcessTable();
    table.RequestGetDeviceCount = &PlannedDeviceCount;
    table.RequestWriteOne = &PlannedWrite;
    return table;
}

void RegisterReplyRoute(DeviceLink& link) {
    const Selector selector = CommandSelector();
    // Computed from the same selector, callback and tag that are passed to the read below; a
    // change to one of them must be made in both places.
    const uint32_t check =
        ComputeCheckValue(selector, CallbackWord(reinterpret_cast<const void*>(&RouteReplies)), kTagCommand, {});
    uint32_t id = 0;
    link.Library().RequestAsyncRead(selector.data(), &RouteReplies, kTagCommand, check, &id);
    // Stored after the read is registered, and before a thread sends anything, so no awaited reply
    // can come while the link is still unknown.
    g_link.store(&link);
}

// ---- One thread's share of the run.

class SoakThread {
public:
    // Gives each thread its own range of slots and its own random sequence, which the same seed
    // and index repeat, though not the way threads interleave. With 4 threads, thread 2 starts
    // halfway into the area. There must be room for at least one slot per thread, since Exchange
    // draws from 0 to the slot count minus one. Bytes left over by the divisions belong to no
    // thread and must keep their factory content.
    SoakThread(DeviceLink& link, const SoakOptions& options, int index)
        : link_(link),
          options_(options),
          index_(index),
          random_(options.seed * 7919u + static_cast<uint32_t>(index)),
          firstSlotAddress_(static_cast<std::size_t>(index) * (kMacroBytes / options.threads)),
          slots_(kMacroBytes / options.threads / kSlotSize) {}

    void Run() {
        t_longestWait = std::chrono::microseconds(0);
        int done = 0;
        while (done < options_.exchangesPerThread) {
            // Limits a sequence to what is still to do, so the thread ends on exactly the number
            // of exchanges asked for. BeginUpdate and EndUpdate are not counted.
            const int left = options_.exchangesPerThread - done;
            if (Chance(options_.sequencePercent)) {
                done += Sequence(left);
            } else {
                StartStep();
                Exchange(Chance(50));
                ++done;
            }
        }
        // The thread-local value ends with this thread, so it is copied to where RunSoak can read
        // it after the join.
        figures_.longestWait = t_longestWait;
    }

    const SoakFigures& Figures() const { return figures_; }

    // Writes the slots as this thread left them into an image of the macro area.
    void Expect(std::vector<uint8_t>& macroArea) const {
        for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
            std::copy(slots_[slot].begin(), slots_[slot].end(), macroArea.begin() + SlotAddress(slot));
        }
    }

private:
    std::size_t SlotAddress(std::size_t slot) const { return firstSlotAddress_ + slot * kSlotSize; }

    // Draws from 0 to 99, so 0 percent never happens and 100 percent always does.
    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }

    ExchangePlan DrawPlan() {
        ExchangePlan plan;
        // With a fault percentage of 20, this is true for 20 draws out of 1000, or 2 percent,
        // against 20 percent for a fault on each try.
        plan.unpluggedStart =
            std::uniform_int_distribution<int>(0, 100 * kUnpluggedStartShare - 1)(random_) < options_.faultPercent;
        // Both ends are inclusive. Starting at 1 leaves out value 0, since whether there is a
        // fault at all has been decided by Chance.
        std::uniform_int_distribution<int> kind(1, static_cast<int>(kSoakFaultKinds) - 1);
        for (SoakFault& fault : plan.tries) {
            fault = Chance(options_.faultPercent) ? static_cast<SoakFault>(kind(random_)) : SoakFault::None;
        }
        return plan;
    }

    // Counts the faults the exchange actually meets: none after the try that ends it.
    void CountFaults(const ExchangePlan& plan) {
        if (plan.unpluggedStart) {
            ++figures_.unpluggedStarts;
            return;
        }
        // Must stop at the same tries as ExpectedOutcome. For WrongEcho, SlowReply, NoReply it
        // counts the first two; the slow reply ends the exchange, so the third is never met.
        for (SoakFault fault : plan.tries) {
            if (fault == SoakFault::None) return;
            ++figures_.faults[static_cast<std::size_t>(fault)];
            if (fault == SoakFault::SlowReply || fault == SoakFault::Refused || fault == SoakFault::UnpluggedSend) {
                return;
            }
        }
    }

    static void StartStep() {
        t_waiting = true;
        t_stepStarted = Clock::now();
    }

    // One update sequence of at most `left` exchanges, shaped as thread 0's Apply or another thread's lighting
    // refresh; returns its number of exchanges.
    int Sequence(int left) {
        constexpr int kLightingReads = 3;      // the three lighting records
        constexpr int kKeyColourWrites = 9;    // one per-key colour bank in chunks
        bool write = true;
        int length = kKeyColourWrites;
        if (index_ == 0) {
            // Thread 0 always writes, between 1 and kLongestSequence exchanges. The other threads
            // choose evenly between three reads and nine writes.
            length = std::uniform_int_distribution<int>(1, kLongestSequence)(random_);
        } else if (Chance(50)) {
            write = false;
            length = kLightingReads;
        }
        length = std::min(length, left);
        // Started once for the whole sequence: its exchanges do not start the clock again, because
        // the link's turn is already held from BeginUpdate on.
        StartStep();
        ++figures_.sequences;
        const int begun = BeginUpdate(link_);
        // A failure is noted but the sequence goes on to its end, so the returned length stays
        // true and EndUpdate is still called.
        if (begun != kResultDone) Problem(figures_.wrongResults, "BeginUpdate returned " + std::to_string(begun));
        for (int i = 0; i < length; ++i) Exchange(write);
        const int ended = EndUpdate(link_);
        if (ended != kResultDone) Problem(figures_.wrongResults, "EndUpdate returned " + std::to_string(ended));
        return length;
    }

    void Problem(long& counter, const std::string& what) {
        ++counter;
        // Only the first description is kept; the counters tell how many followed.
        if (figures_.firstProblem.empty()) figures_.firstProblem = what;
    }

    // Draws a slot, the data and the faults, runs the exchange, then checks it. The expected
    // outcome is settled before anything is sent, so it depends on the plan alone and not on what
    // happened.
    void Exchange(bool write) {
        const std::size_t slot = std::uniform_int_distribution<std::size_t>(0, slots_.size() - 1)(random_);
        Report request{};
        FrameRequest(request, static_cast<uint8_t>(write ? CommandCode::WriteMacroArea : CommandCode::ReadMacroArea),
                     static_cast<uint8_t>(kSlotSize), static_cast<uint16_t>(SlotAddress(slot)));
        Slot written{};
        if (write) {
            for (uint8_t& byte : written) byte = static_cast<uint8_t>(random_());
            std::copy(written.begin(), written.end(), request.begin() + kReportDataOffset);
        }
        StampChecksum(request);

        const ExchangePlan plan = DrawPlan();
        const Outcome expected = ExpectedOutcome(plan);
        Report reply{};
        std::size_t length = 0;
        t_plan = &plan;
        // Starts the plan at its first entry again; PlannedWrite moves it on with each report.
        t_try = 0;
        const auto started = Clock::now();
        const int result = ExchangeCommand(link_, request, reply.data(), reply.size(), &length);
        // Includes waiting for other threads that hold the link, not just this exchange's own
        // tries.
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
        // Cleared before the next BeginUpdate or EndUpdate, which would otherwise follow a
        // finished plan.
        t_plan = nullptr;

        ++figures_.exchanges;
        ++(write ? figures_.writes : figures_.reads);
        figures_.longestExchange = std::max(figures_.longestExchange, took);
        CountFaults(plan);
        Check(request, reply, length, result, expected, write ? nullptr : &slots_[slot]);
        // Goes by whether a report arrived, not by the result: a write whose replies were all lost
        // has failed for the caller but still changed the keyboard. This comes after the check, so
        // reads are compared with the content from before.
        if (write && expected.reachesKeyboard) slots_[slot] = written;
    }

    // Goes from the result code to the reply's form, its addressing and its data, and stops at the
    // first mismatch, so one exchange adds at most one problem.
    void Check(const Report& request, const Report& reply, std::size_t length, int result, const Outcome& expected,
               const Slot* held) {
        const std::string exchange = "exchange " + std::to_string(figures_.exchanges) + " at address " +
                                     std::to_string(ReportAddress(request)) + ": ";
        if (result != expected.result) {
            Problem(figures_.wrongResults,
                    exchange + "returned " + std::to_string(result) + " instead of " + std::to_string(expected.result));
            return;
        }
        // A failure that was planned is neither a problem nor a success.
        if (result != kResultDone) return;
        if (length != kReportSize || reply[kReportStatusOffset] != expected.status) {
            Problem(figures_.wrongResults, exchange + "reply of " + std::to_string(length) + " bytes with status " +
                                               std::to_string(reply[kReportStatusOffset]));
            return;
        }
        // Compares the first byte and the bytes from the command up to the status, which include
        // the address. The status itself is left out because the keyboard sets it.
        const bool echoes = reply[0] == request[0] &&
                            std::equal(request.begin() + kReportCommandOffset, request.begin() + kReportStatusOffset,
                                       reply.begin() + kReportCommandOffset);
        if (!echoes) {
            Problem(figures_.wrongDeliveries,
                    exchange + "took the reply to a request at address " + std::to_string(ReportAddress(reply)));
            return;
        }
        // Writes pass no slot to compare with, and a reply with a failure status is not expected
        // to carry the slot's data.
        if (held != nullptr && expected.status == 0 &&
            !std::equal(held->begin(), held->end(), reply.begin() + kReportDataOffset)) {
            Problem(figures_.wrongDeliveries, exchange + "read bytes the keyboard does not hold");
            return;
        }
        // Counts each exchange that returned the reply it should have, including one that carries
        // a planned failure status.
        ++figures_.succeeded;
    }

    DeviceLink& link_;
    const SoakOptions& options_;
    int index_;
    std::mt19937 random_;
    std::size_t firstSlotAddress_;
    // Slots begin as zeros, and both Check and Expect use them before any write, so the keyboard's
    // macro area has to start zeroed.
    std::vector<Slot> slots_;  // what each slot holds on the keyboard, as far as this thread's writes tell
    SoakFigures figures_;
};

// Walks the length of the first area, so the second must be at least as long.
template <typename Area>
long DifferentBytes(const Area& actual, const Area& expected) {
    long count = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) count += actual[i] != expected[i] ? 1 : 0;
    return count;
}

long MemoryMismatches(const sim::SimMemory& actual, const sim::SimMemory& expected) {
    return DifferentBytes(actual.settings, expected.settings) + DifferentBytes(actual.lighting, expected.lighting) +
           DifferentBytes(actual.keyBlocks, expected.keyBlocks) + DifferentBytes(actual.macroArea, expected.macroArea) +
           DifferentBytes(actual.defaultMatrix, expected.defaultMatrix) +
           DifferentBytes(actual.colours, expected.colours);
}

// Counts are added up while the two longest times keep their maximum. Parts are added in thread
// order, so the first problem is that of the lowest thread index which had one, not the earliest
// in time.
void Add(SoakFigures& total, const SoakFigures& part) {
    total.exchanges += part.exchanges;
    total.writes += part.writes;
    total.reads += part.reads;
    for (std::size_t i = 0; i < kSoakFaultKinds; ++i) total.faults[i] += part.faults[i];
    total.unpluggedStarts += part.unpluggedStarts;
    total.succeeded += part.succeeded;
    total.wrongResults += part.wrongResults;
    total.wrongDeliveries += part.wrongDeliveries;
    total.sequences += part.sequences;
    total.longestExchange = std::max(total.longestExchange, part.longestExchange);
    total.longestWait = std::max(total.longestWait, part.longestWait);
    if (total.firstProblem.empty()) total.firstProblem = part.firstProblem;
}

}  // namespace

const char* SoakFaultName(SoakFault fault) {
    switch (fault) {
        case SoakFault::None: return "none";
        case SoakFault::NoReply: return "no reply";
        case SoakFault::WrongEcho: return "wrong echo";
        case SoakFault::StatusFF: return "status 0xFF";
        case SoakFault::StatusFE: return "status 0xFE";
        case SoakFault::Refused: return "refused write";
        case SoakFault::UnpluggedSend: return "unplugged at send";
        case SoakFault::SlowReply: return "slow reply";
        case SoakFault::Count: break;
    }
    // Reached for Count and for a value outside the enumeration.
    return "?";
}

SoakFigures RunSoak(const SoakOptions& options) {
    sim::SimPortmux& sim = Sim();
    // The simulated keyboard is one shared instance, so an earlier run's memory, faults and watch
    // must go first.
    sim.Reset();
    ChangeFaults([](sim::SimFaults& f) { f.latency = std::chrono::microseconds(0); });
    g_slowReply = options.slowReply;
    DeviceLink link(PlannedLibrary(), options.timings);
    RegisterReplyRoute(link);
    sim::SequenceWatch watch;
    {
        // The watch is set under the keyboard's lock and refers to a local object, so it must be
        // removed before this function returns.
        std::lock_guard lock(sim.Keyboard().Lock());
        sim.Keyboard().SetRequestWatch(
            [&watch](const Report& request, const std::optional<Report>& reply) { watch.See(request, reply); });
    }

    std::vector<SoakThread> parts;
    parts.reserve(static_cast<std::size_t>(options.threads));
    for (int i = 0; i < options.threads; ++i) parts.emplace_back(link, options, i);
    std::vector<std::thread> threads;
    // Threads start only once the list of parts is complete, as each keeps a reference to its
    // element that would not survive the list growing.
    for (SoakThread& part : parts) threads.emplace_back([&part] { part.Run(); });
    for (std::thread& thread : threads) thread.join();

    // The senders have finished, so late replies can be ignored. The drain then waits for pending
    // notifications while the link still exists.
    g_link.store(nullptr);
    sim.Drain();
    SoakFigures total;
    // Starts from the factory image and lays each thread's slots over it, so a byte changed
    // outside those slots also counts as a mismatch.
    sim::SimMemory expected = sim::FactoryMemory();
    for (const SoakThread& part : parts) {
        Add(total, part.Figures());
        part.Expect(expected.macroArea);
    }
    {
        std::lock_guard lock(sim.Keyboard().Lock());
        total.memoryMismatches = MemoryMismatches(sim.Keyboard().Memory(), expected);
    }
    total.sequenceWatch = watch.Figures();
    sim.Reset();  // drops the watch before it goes away
    return total;
}

// The longest a step should wait if each other thread goes first once, with every try running into
// its full timeout. A sequence holds the link for its exchanges plus BeginUpdate and EndUpdate,
// hence the 2. Without sequences, 3 threads and an exchange of at most 300 ms give 2 times 300, or
// 600 ms; a single thread gives zero.
std::chrono::microseconds WaitBound(const SoakOptions& options) {
    const auto exchange = kExchangeTries * (options.timings.replyWait + options.timings.retryPause);
    const auto hold = options.sequencePercent > 0 ? (kLongestSequence + 2) * exchange + options.timings.endUpdatePause
                                                  : exchange;
    return std::chrono::duration_cast<std::chrono::microseconds>((options.threads - 1) * hold);
}

}  // namespace tessel::test
