// Loading and saving the largest configuration file (100 macros of 2000 steps, a string on every key record),
// each side by side with a copy of the same bytes that does the same kind of file work: a load beside a plain
// copy (one read, one write), a save beside a durable copy (one read, one write to a temporary file that is
// flushed to disk and renamed over the copy, as a save does). Goal: at most 2x its copy.
// Each iteration times the operation and its copy one after the other, so a busy machine slows both alike; the
// figures are the medians of the iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "config/config_locks.h"
#include "config/image_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStringChars = 259;   // a long program path
constexpr double kGoalRatio = 2.0;  // an operation takes at most this many times its copy

void FillLargest(tessel::ConfigSets& sets) {
    tessel::ConfigurationSet& w = sets.WorkingConfig;
    w.image = tessel::NewDefaultImage();
    for (int i = 0; i < tessel::kKeyRecordTotal; ++i) {
        w.image->keyTable[static_cast<std::size_t>(i)].kind = (i % 2) ? tessel::KindProgram : tessel::KindText;
        tessel::SetKeyPath(w, i, std::u16string(kStringChars, static_cast<char16_t>(u'a' + i % 26)));
    }
    w.macros.resize(tessel::kMaxMacros);
    for (int m = 0; m < tessel::kMaxMacros; ++m) {
        tessel::MacroRecord& macro = w.macros[static_cast<std::size_t>(m)];
        macro.macroId = static_cast<uint16_t>(m + 1);
        tessel::SetMacroName(macro, std::u16string(tessel::kMaxMacroNameLength, u'm'));
        macro.stepCount = tessel::kMaxMacroSteps;
        for (int s = 0; s < tessel::kMaxMacroSteps; ++s) macro.steps[s] = {10, 0x1E, static_cast<uint16_t>(s & 1)};
    }
}

struct Files {
    Files() {
        dir = fs::temp_directory_path() / "tessel-config-bench";
        fs::create_directories(dir);
        FillLargest(sets);
        tessel::SaveImageFile(sets, Largest(), true);
        buffer.resize(static_cast<std::size_t>(fs::file_size(Largest())));
    }
    ~Files() { fs::remove_all(dir); }
    fs::path Largest() const { return dir / "largest.fwc"; }
    fs::path Saved() const { return dir / "saved.fwc"; }
    fs::path Copy() const { return dir / "copy.fwc"; }
    fs::path CopyTemporary() const { return dir / ".copy.fwc.tmp"; }

    fs::path dir;
    tessel::ConfigSets sets;
    std::vector<char> buffer;  // the copies' bytes, the size of the largest file
};

Files& TheFiles() {
    static Files files;
    return files;
}

bool ReadAll(const fs::path& path, std::vector<char>& buffer) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    const bool ok = std::fread(buffer.data(), 1, buffer.size(), in) == buffer.size();
    return std::fclose(in) == 0 && ok;
}

bool WriteAll(const fs::path& path, const std::vector<char>& buffer, bool flushToDisk) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = std::fwrite(buffer.data(), 1, buffer.size(), out) == buffer.size();
    if (flushToDisk) ok = std::fflush(out) == 0 && fsync(fileno(out)) == 0 && ok;
    return std::fclose(out) == 0 && ok;
}

// One read and one write to a new file; nothing is flushed to disk. The old copy is removed first: rewriting a
// truncated file makes some file systems (ext4) start writing it to disk at close, which a plain copy does not.
bool PlainCopy(Files& files) {
    std::error_code error;
    fs::remove(files.Copy(), error);
    return ReadAll(files.Largest(), files.buffer) && WriteAll(files.Copy(), files.buffer, false);
}

// One read, one write to a temporary file flushed to disk, and a rename over the copy.
bool DurableCopy(Files& files) {
    if (!ReadAll(files.Largest(), files.buffer) || !WriteAll(files.CopyTemporary(), files.buffer, true)) return false;
    std::error_code error;
    fs::rename(files.CopyTemporary(), files.Copy(), error);
    return !error;
}

double MillisecondsOf(const auto& step) {
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs operation and copy once per iteration; the iteration's time is the operation's. Reports both medians
// and their ratio beside its goal.
template <typename Operation, typename Copy>
void SideBySide(benchmark::State& state, const char* operationName, Operation operation, const char* copyName,
                Copy copy) {
    Files& files = TheFiles();
    std::vector<double> operationMs, copyMs;
    for (auto _ : state) {
        bool ok = true;
        const double o = MillisecondsOf([&] { ok = operation(files) && ok; });
        const double c = MillisecondsOf([&] { ok = copy(files) && ok; });
        if (!ok) {
            state.SkipWithError("a file operation failed");
            return;
        }
        operationMs.push_back(o);
        copyMs.push_back(c);
        state.SetIterationTime(o / 1000.0);
    }
    const double o = Median(operationMs), c = Median(copyMs);
    state.counters[operationName] = o;
    state.counters[copyName] = c;
    state.counters["ratio"] = o / c;
    state.counters["ratio_goal"] = kGoalRatio;
}

void BM_LoadBesidePlainCopy(benchmark::State& state) {
    tessel::ConfigSets sets;
    SideBySide(
        state, "load_ms", [&](Files& files) { return tessel::LoadImageFile(sets, files.Largest()) == 1; },
        "plain_copy_ms", PlainCopy);
}

void BM_SaveBesideDurableCopy(benchmark::State& state) {
    SideBySide(
        state, "save_ms", [](Files& files) { return tessel::SaveImageFile(files.sets, files.Saved(), true) == 1; },
        "durable_copy_ms", DurableCopy);
}

BENCHMARK(BM_LoadBesidePlainCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBesideDurableCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
