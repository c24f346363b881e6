// tesselctl's connection to the keyboard: the request library chosen as the GUI chooses it, the reply routing,
// and what the program reads when a keyboard arrives (default key matrix, macro capacity), done before any
// command talks to the keyboard.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "abi/request_table.h"
#include "base/app_context.h"
#include "config/key_entry.h"
#include "device/device_presence.h"
#include "device/input_dispatcher.h"

namespace tessel::cli {

class KeyboardSession {
public:
    // Loads the library (or binds inProcess when given, a library already in memory) and connects; observer
    // (when not nullptr) sees every report from the first on. nullptr with error set (one line) when the library
    // cannot be used or no keyboard is present.
    static std::unique_ptr<KeyboardSession> Open(bool simulate, const RequestLibrary* inProcess,
                                                 const TextSource& texts, ReportObserver* observer, std::string& error);

    DeviceLink& Link() { return link_; }
    AppContext& App() { return app_; }
    // The default key matrix read on arrival; nothing when the keyboard did not give it. Every command that
    // translates key blocks needs it: against an unread (all-zero) matrix each default key would become 0,0,0.
    std::optional<KeyMatrix> DefaultMatrix();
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

    // Arrival messages are not shown: the commands that need what arrival failed to read say so themselves,
    // and the others do not need it.
    class QuietPrompt : public UserPrompt {
        void ShowMessage(const std::string&) override {}
        bool AskYesNo(const std::string&, bool defaultYes) override { return defaultYes; }
    };

    DeviceLink link_;
    AppContext app_;
    QuietEvents events_;
    QuietPrompt arrivalPrompt_;
    InputDispatcher dispatcher_;
    DefaultMatrixStore matrix_;
    int deviceCount_ = 0;
};

}  // namespace tessel::cli
