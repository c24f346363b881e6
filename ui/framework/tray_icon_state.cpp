/*
 * Chooses the tray icon, working out the wanted one and comparing it with the shown one under a
 * single lock.
 */
#include "ui/framework/tray_icon_state.h"

namespace tessel {

std::optional<int> TrayIconState::Request(int kind, int icon) {
    std::lock_guard<std::mutex> lock(mutex_);
    int wanted;
    if (kind == 0) {
        // Icon 0 leaves the base alone: with base 141, (1, 0) shows 142 and (0, 0) then brings
        // back 141.
        if (icon != 0) base_ = icon;
        wanted = base_;
    } else if (kind == 1) {
        wanted = kIconTransfer;
    } else {
        return std::nullopt;
    }
    if (wanted == shown_) return std::nullopt;
    shown_ = wanted;
    return wanted;
}

int TrayIconState::Shown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
}

int TrayIconState::Base() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return base_;
}

}  // namespace tessel
