// Loading and saving the largest configuration file (100 macros of 2000 steps, a string on every key record),
// against copying the same bytes with one read and one write.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "config/config_locks.h"
#include "config/image_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStringChars = 259;  // a long program path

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
    }
    ~Files() { fs::remove_all(dir); }
    fs::path Largest() const { return dir / "largest.fwc"; }
    fs::path Copy() const { return dir / "copy.fwc"; }

    fs::path dir;
    tessel::ConfigSets sets;
};

Files& TheFiles() {
    static Files files;
    return files;
}

void BM_LoadLargestImageFile(benchmark::State& state) {
    Files& files = TheFiles();
    tessel::ConfigSets sets;
    for (auto _ : state) benchmark::DoNotOptimize(tessel::LoadImageFile(sets, files.Largest()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(files.Largest())));
}

void BM_SaveLargestImageFile(benchmark::State& state) {
    Files& files = TheFiles();
    for (auto _ : state) benchmark::DoNotOptimize(tessel::SaveImageFile(files.sets, files.Copy(), true));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(files.Largest())));
}

// The yardstick: the same bytes read with one read and written with one write.
void BM_CopySameBytesOneReadOneWrite(benchmark::State& state) {
    Files& files = TheFiles();
    const auto size = static_cast<std::size_t>(fs::file_size(files.Largest()));
    std::vector<char> buffer(size);
    for (auto _ : state) {
        {
            std::ifstream in(files.Largest(), std::ios::binary);
            in.read(buffer.data(), static_cast<std::streamsize>(size));
        }
        std::ofstream out(files.Copy(), std::ios::binary | std::ios::trunc);
        out.write(buffer.data(), static_cast<std::streamsize>(size));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

BENCHMARK(BM_LoadLargestImageFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLargestImageFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopySameBytesOneReadOneWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
