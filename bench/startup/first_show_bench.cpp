// What the first showing of the main window costs now that a window waiting in the tray holds no pictures:
// decoding the background, the mask and the state images and cutting the window's shape, with the skin of
// the build (offscreen platform).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>

#include "base/app_paths.h"
#include "ui/framework/gui_user_prompt.h"
#include "ui/main/tessel_dlg.h"

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "bench_first_show";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void BM_MainWindowFirstShow(benchmark::State& state) {
    Application();
    tessel::AppContext context;
    context.lastDeviceCount = 1;
    tessel::GuiUserPrompt prompt;
    tessel::MainWindowServices services;
    services.context = &context;
    services.prompt = &prompt;
    services.paths = tessel::BuildFixedPaths(TESSEL_OUTPUT_DIR, "tessel");
    if (!std::filesystem::exists(services.paths.mainSkinFile)) {
        state.SkipWithError("the skin is not built beside the program");
        return;
    }
    for (auto _ : state) {
        tessel::CTesselDlg window(services);
        if (!window.ApplySkin().empty()) {
            state.SkipWithError("the skin does not load");
            return;
        }
        window.LoadStateImages();
        window.PlaceShellControls();
        window.OpenWindow();  // decodes and shapes at this first showing
        benchmark::DoNotOptimize(window.StateImage(tessel::state_image::kNormal).constBits());
    }
}
BENCHMARK(BM_MainWindowFirstShow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
