/*
 * Opens the keyboard for one command and holds it while the session lives. Open binds the request
 * library, counts the devices, takes the turn together with the keyboard lock and then reads the
 * arrival state, from which DefaultMatrix later answers. A step that fails sets error and returns
 * nullptr, and the destructor gives back a turn already taken.
 */
#include "cli/keyboard_session.h"

#include <cstdlib>

#include "abi/keyboard_identity.h"
#include "base/program_folder.h"
#include "config/text_format.h"

namespace tessel::cli {

namespace {

LibraryBinding BindLibrary(bool simulate, const RequestLibrary* inProcess) {
    // A library given in process wins: neither simulate nor TESSEL_PORTMUX is looked at then.
    if (inProcess != nullptr) return BindRequestLibrary(*inProcess, "in process");
    return BindRequestLibrary(SelectRequestLibraryPath(std::getenv("TESSEL_PORTMUX"), simulate, ProgramDirectory()));
}

// The name the keyboard lock records for tesselctl.
constexpr const char* kLockHolderName = "tesselctl";

}  // namespace

std::string KeyboardInUseText(const TextSource& texts, const std::string& holder) {
    if (holder.empty()) return texts.Text("MAIN_KEYBOARD_IN_USE_UNNAMED");
    return FormatWithString(texts.Text("MAIN_KEYBOARD_IN_USE"), holder);
}

KeyboardSession::KeyboardSession(const RequestLibrary& library)
    : link_(library), dispatcher_(link_, events_, nullptr) {}

KeyboardSession::~KeyboardSession() {
    // Open can drop a session before it has locked, for instance when no device is found;
    // unlocking a turn that was never taken must not happen.
    if (holdsTurn_) link_.Turn().unlock();
}

std::unique_ptr<KeyboardSession> KeyboardSession::Open(bool simulate, const RequestLibrary* inProcess,
                                                       const TextSource& texts, ReportObserver* observer,
                                                       std::string& error,
                                                       const std::filesystem::path& runtimeFolder) {
    LibraryBinding binding = BindLibrary(simulate, inProcess);
    if (!binding.library) {
        error = binding.error;
        return nullptr;
    }
    auto session = std::make_unique<KeyboardSession>(*binding.library);
    session->link_.SetObserver(observer);
    session->dispatcher_.RegisterReads();
    session->deviceCount_ = QueryDeviceCount(session->link_);
    if (session->deviceCount_ <= 0) {
        error = simulate ? "The simulated keyboard is not present."
                         : "No Tessel keyboard found. Is it plugged in, and may your account use it? "
                           "(See the README's section for Linux users.)";
        return nullptr;
    }
    // The keyboard lock has to be attached before lock() below, so that taking the turn covers it.
    // With an empty runtimeFolder no keyboard lock is made.
    if (!runtimeFolder.empty()) {
        session->keyboardLock_ = std::make_unique<KeyboardLock>(
            KeyboardLockPath(runtimeFolder, kVendorId, kProductId), kLockHolderName);
        session->link_.Turn().SetKeyboardLock(session->keyboardLock_.get());
    }
    session->link_.Turn().lock();
    // Set before the test that follows, so that leaving with the keyboard in use still unlocks
    // through the destructor.
    session->holdsTurn_ = true;
    if (!session->link_.Turn().KeyboardHeld()) {
        const KeyboardLock& lock = *session->keyboardLock_;
        // The lock's own error takes precedence; without one, the message says the keyboard is in
        // use and names the holder if it is known.
        error = lock.Error().empty() ? KeyboardInUseText(texts, lock.Holder()) : lock.Error();
        return nullptr;
    }
    PresenceContext presence{session->link_,          session->app_, session->events_,
                             session->arrivalPrompt_, texts,         session->matrix_};
    // What failed to arrive is told by DefaultMatrix() and by the commands' own reads.
    ReadArrivalState(presence);
    return session;
}

std::optional<KeyMatrix> KeyboardSession::DefaultMatrix() {
    // Held across both reads, so that known and entries belong to the same state.
    std::lock_guard lock(matrix_.mutex);
    if (!matrix_.known) return std::nullopt;
    return KeyMatrixFromBytes(matrix_.entries);
}

}  // namespace tessel::cli
