// tesselctl's connection to the keyboard: the request library chosen as the GUI chooses it, the reply routing,
// and what the program reads when a keyboard arrives (default key matrix, macro capacity), done before any
// command talks to the keyboard.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "abi/request_table.h"
#include "base/app_context.h"
#include "config/key_entry.h"
#include "device/device_presence.h"
#include "device/input_dispatcher.h"
#include "device/keyboard_lock.h"

namespace tessel::cli {

// The message for a keyboard that another program keeps: named when the lock file names it.
std::string KeyboardInUseText(const TextSource& texts, const std::string& holder);

class KeyboardSession {
public:
    // Loads the library (or binds inProcess when given, a library already in memory) and connects; observer
    // (when not nullptr) sees every report from the first on. nullptr with error set (one line) when the library
    // cannot be used or no keyboard is present.
    // With a runtime folder, the session holds the keyboard lock there (keyboard_lock.h) from connecting to its
    // end, so another program's reports never come between its own; nullptr with error naming the program
    // that keeps the keyboard when it is not free within the lock's wait.
    static std::unique_ptr<KeyboardSession> Open(bool simulate, const RequestLibrary* inProcess,
                                                 const TextSource& texts, ReportObserver* observer, std::string& error,
                                                 const std::filesystem::path& runtimeFolder = {});
    ~KeyboardSession();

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

    std::unique_ptr<KeyboardLock> keyboardLock_;  // before the link, which uses it to its end
    DeviceLink link_;
    bool holdsTurn_ = false;  // the session keeps the link's turn (and so the keyboard lock) for its life
    AppContext app_;
    QuietEvents events_;
    QuietPrompt arrivalPrompt_;
    InputDispatcher dispatcher_;
    DefaultMatrixStore matrix_;
    int deviceCount_ = 0;
};

}  // namespace tessel::cli
