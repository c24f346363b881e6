// tesselctl's connection to the keyboard: the request library chosen as the GUI chooses it, the reply routing,
// and what the program reads when a keyboard arrives (default key matrix, macro capacity), done before any
// command talks to the keyboard.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/app_context.h"
#include "config/key_entry.h"
#include "device/device_presence.h"
#include "device/input_dispatcher.h"

namespace tessel::cli {

class KeyboardSession {
public:
    // Loads the library and connects. nullptr with error set (one line) when the library cannot be used or no
    // keyboard is present.
    static std::unique_ptr<KeyboardSession> Open(bool simulate, UserPrompt& prompt, const TextSource& texts,
                                                 std::string& error);

    DeviceLink& Link() { return link_; }
    AppContext& App() { return app_; }
    // The default key matrix read on arrival.
    KeyMatrix DefaultMatrix();
    int DeviceCount() const { return deviceCount_; }

    explicit KeyboardSession(const RequestLibrary& library);

private:
    class QuietEvents : public DeviceEvents {
        void GKeyBankChanged(bool) override {}
        void LightingChangedOnKeyboard() override {}
        void ShowTransferIcon(bool) override {}
        void RefreshFromKeyboard() override {}
        void KeyboardRemoved() override {}
        void HideMainWindow() override {}
        void WaitUntilTrayReady() override {}
        void SetTrayBaseIcon(int) override {}
        void PostOpen() override {}
    };

    DeviceLink link_;
    AppContext app_;
    QuietEvents events_;
    InputDispatcher dispatcher_;
    DefaultMatrixStore matrix_;
    int deviceCount_ = 0;
};

}  // namespace tessel::cli
