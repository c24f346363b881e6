// Which icon the tray shows: a remembered base icon (keyboard present or not) and the busy icon shown over
// it while a transfer runs. Called from the window thread and from short helper threads.
#pragma once

#include <mutex>
#include <optional>

namespace tessel {

constexpr int kIconNoKeyboard = 128;
constexpr int kIconKeyboardPresent = 141;
constexpr int kIconTransfer = 142;

class TrayIconState {
public:
    // kind 0 with an icon: show it and remember it as the base; kind 0 with icon 0: show the remembered
    // base; kind 1: show the transfer icon. Returns the icon to show when it differs from the one shown,
    // and records it as shown.
    std::optional<int> Request(int kind, int icon);

    int Shown() const;
    int Base() const;

private:
    mutable std::mutex mutex_;
    int shown_ = kIconNoKeyboard;
    int base_ = kIconNoKeyboard;
};

}  // namespace tessel
