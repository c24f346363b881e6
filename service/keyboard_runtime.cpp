#include "service/keyboard_runtime.h"

#include <QCoreApplication>

#include "abi/keyboard_identity.h"
#include "base/runtime_folder.h"
#include "device/device_presence.h"
#include "device/input_dispatcher.h"
#include "device/keyboard_lock.h"
#include "device/presence_queue.h"
#include "device/report_transport.h"
#include "device/request_library.h"
#include "service/model_device_events.h"

namespace tessel {

namespace {
// The name the keyboard lock records for the program, for another program that waits for the keyboard to say.
constexpr const char* kLockHolderName = "tessel";
}  // namespace

struct KeyboardRuntimeParts {
    KeyboardRuntimeParts(LibraryBinding bound, AppContext& app, KeyboardEvents& window, UserPrompt& prompt,
                         const TextSource& texts)
        : binding(std::move(bound)),
          link(*binding.library),
          events(window),
          presence{link, app, events, prompt, texts, defaultMatrix},
          presenceQueue([this](int count) { OnDeviceCountChanged(presence, count); }),
          dispatcher(link, events, [this](int count) { presenceQueue.Post(count); }) {}

    LibraryBinding binding;
    std::unique_ptr<KeyboardLock> keyboardLock;  // shared with other programs; the link takes it for each turn
    DeviceLink link;
    ModelDeviceEvents events;  // to the model once it exists, and to the window
    DefaultMatrixStore defaultMatrix;
    std::unique_ptr<KeyboardModel> model;
    PresenceContext presence;
    PresenceQueue presenceQueue;
    InputDispatcher dispatcher;
};

KeyboardRuntime* KeyboardRuntime::Start(bool simulate, const std::string& programFolder, AppContext& app,
                                        KeyboardEvents& window, UserPrompt& prompt, const TextSource& texts,
                                        std::string* error) {
    const std::string path = SelectRequestLibraryPath(std::getenv("TESSEL_PORTMUX"), simulate, programFolder);
    LibraryBinding binding = BindRequestLibrary(path);
    if (!binding.library) {
        if (error != nullptr) *error = binding.error;
        return nullptr;
    }
    auto parts = std::make_unique<KeyboardRuntimeParts>(std::move(binding), app, window, prompt, texts);
    // tesselctl and any other program that talks to the keyboard directly wait for the program's exchanges and
    // update sequences to end, and it for theirs. Without a private runtime folder there is nothing to share.
    const std::string runtimeFolder = PrivateRuntimeFolder(nullptr);
    if (!runtimeFolder.empty()) {
        parts->keyboardLock =
            std::make_unique<KeyboardLock>(KeyboardLockPath(runtimeFolder, kVendorId, kProductId), kLockHolderName);
        parts->link.Turn().SetKeyboardLock(parts->keyboardLock.get());
    }
    return new KeyboardRuntime(std::move(parts));
}

KeyboardRuntime::KeyboardRuntime(std::unique_ptr<KeyboardRuntimeParts> parts) : parts_(std::move(parts)) {}

KeyboardRuntime::~KeyboardRuntime() = default;

void KeyboardRuntime::RegisterReads() { parts_->dispatcher.RegisterReads(); }

void KeyboardRuntime::StartFirstPresenceCheck() {
    // The count is read and queued in one step: a change reported meanwhile is queued after it.
    DeviceLink& link = parts_->link;
    AppContext& app = parts_->presence.app;
    const int count = parts_->presenceQueue.PostQueried([&link, &app] {
        const int found = QueryDeviceCount(link);
        // Marked before the window exists, so that an OPEN that comes before the queue's thread starts waits
        // for this arrival.
        if (found != 0) app.arrivalUnderway.store(true);
        return found;
    });
    if (count == 0) app.presence.store(true);
}

KeyboardModel& KeyboardRuntime::MakeModel(KeyboardModelServices services) {
    services.link = &parts_->link;
    services.defaultMatrix = &parts_->defaultMatrix;
    services.keyboardLock = parts_->keyboardLock.get();
    services.gKeyBankIsB = [dispatcher = &parts_->dispatcher] { return dispatcher->GKeyBankIsB(); };
    // Every exchange of an arrival runs on the model's worker: the presence logic leaves its first reads to it.
    services.readArrivalState = [presence = &parts_->presence] { ReadArrivalState(*presence); };
    parts_->presence.readsArrivalState.store(false);
    parts_->model = std::make_unique<KeyboardModel>(std::move(services));
    parts_->events.Observe(parts_->model.get());
    return *parts_->model;
}

KeyboardModel& KeyboardRuntime::Model() { return *parts_->model; }

bool KeyboardRuntime::GKeyBankIsB() const { return parts_->dispatcher.GKeyBankIsB(); }

void KeyboardRuntime::Stop() {
    parts_->events.Observe(nullptr);
    if (!parts_->model) return;
    parts_->model->Shutdown();
    // Outcomes the worker handed to the window thread after its event loop ended are dropped, with what they hold
    // (a bus caller's message among them): nothing delivers them any more.
    QCoreApplication::removePostedEvents(parts_->model.get());
}

}  // namespace tessel
