#include "cli/keyboard_session.h"
#include "base/program_folder.h"

#include <cstdlib>

namespace tessel::cli {

KeyboardSession::KeyboardSession(const RequestLibrary& library)
    : link_(library), dispatcher_(link_, events_, nullptr) {}

std::unique_ptr<KeyboardSession> KeyboardSession::Open(bool simulate, UserPrompt& prompt, const TextSource& texts,
                                                       std::string& error) {
    const std::string path = SelectRequestLibraryPath(std::getenv("TESSEL_PORTMUX"), simulate, ProgramDirectory());
    LibraryBinding binding = BindRequestLibrary(path);
    if (!binding.library) {
        error = binding.error;
        return nullptr;
    }
    auto session = std::make_unique<KeyboardSession>(*binding.library);
    session->dispatcher_.RegisterReads();
    session->deviceCount_ = QueryDeviceCount(session->link_);
    if (session->deviceCount_ <= 0) {
        error = simulate ? "The simulated keyboard is not present."
                         : "No Tessel keyboard found. Is it plugged in, and may your account use it? "
                           "(See the README's section for Linux users.)";
        return nullptr;
    }
    PresenceContext presence{session->link_, session->app_, session->events_, prompt, texts, session->matrix_};
    ReadArrivalState(presence);
    return session;
}

KeyMatrix KeyboardSession::DefaultMatrix() {
    std::lock_guard lock(matrix_.mutex);
    return KeyMatrixFromBytes(matrix_.entries);
}

}  // namespace tessel::cli
