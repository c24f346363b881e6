// A main window stand-in that records what the device link asks of it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/text_source.h"
#include "base/user_prompt.h"
#include "device/device_events.h"
#include "tests/support/fakes.h"

namespace tessel::test {

// Turns each call into one short line of text, so a test compares order and arguments as a plain
// list of strings. Calls may come from several threads; the list then shows the order in which
// they got the mutex.
class RecordingEvents : public DeviceEvents {
public:
    void GKeyBankChanged(bool bankB) override { Add(bankB ? "bank B" : "bank A"); }
    void LightingChangedOnKeyboard() override { Add("lighting changed"); }
    // These lines start with "icon", while those of SetTrayBaseIcon start with "base icon", so
    // tests can tell the two apart.
    void ShowTransferIcon(bool transferring) override { Add(transferring ? "icon 142" : "icon base"); }
    void RefreshFromKeyboard() override { Add("refresh"); }
    void KeyboardRemoved() override { Add("removed"); }
    void HideMainWindow() override { Add("hide"); }
    void WaitUntilTrayReady() override { Add("tray ready"); }
    void SetTrayBaseIcon(int icon) override { Add("base icon " + std::to_string(icon)); }
    void PostOpen() override { Add("open"); }

    // Returns a copy made under the lock, so a test can go through it while other threads still
    // add calls.
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void Add(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

// Answers every key with "text of KEY".
class EchoTexts : public TextSource {
public:
    std::string Lookup(TextSection, std::string_view key) const override { return "text of " + std::string(key); }
};

}  // namespace tessel::test
