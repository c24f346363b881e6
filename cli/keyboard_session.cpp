#include "cli/keyboard_session.h"

#include <cstdlib>

#include "base/program_folder.h"

namespace tessel::cli {

namespace {

LibraryBinding BindLibrary(bool simulate, const RequestLibrary* inProcess) {
    if (inProcess != nullptr) return BindRequestLibrary(*inProcess, "in process");
    return BindRequestLibrary(SelectRequestLibraryPath(std::getenv("TESSEL_PORTMUX"), simulate, ProgramDirectory()));
}

}  // namespace

KeyboardSession::KeyboardSession(const RequestLibrary& library)
    : link_(library), dispatcher_(link_, events_, nullptr) {}

std::unique_ptr<KeyboardSession> KeyboardSession::Open(bool simulate, const RequestLibrary* inProcess,
                                                       const TextSource& texts, ReportObserver* observer,
                                                       std::string& error) {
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
    PresenceContext presence{session->link_,          session->app_, session->events_,
                             session->arrivalPrompt_, texts,         session->matrix_};
    // What failed to arrive is told by DefaultMatrix() and by the commands' own reads.
    ReadArrivalState(presence);
    return session;
}

std::optional<KeyMatrix> KeyboardSession::DefaultMatrix() {
    std::lock_guard lock(matrix_.mutex);
    if (!matrix_.known) return std::nullopt;
    return KeyMatrixFromBytes(matrix_.entries);
}

}  // namespace tessel::cli
