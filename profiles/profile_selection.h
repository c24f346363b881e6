// Switching the keyboard's active profile from the window, and showing a profile's keys: the unsaved-changes
// question, the keyboard told, the key buttons redrawn from the block of the active profile.
#pragma once

#include <filesystem>

#include "base/app_context.h"
#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/config_locks.h"
#include "config/key_mark_sink.h"
#include "device/report_transport.h"

namespace tessel {

// What a profile switch asks of the window. Called on the window thread.
class ProfileSwitchWindow {
public:
    virtual ~ProfileSwitchWindow() = default;
    // The key editor is open: the switch is refused.
    virtual bool KeyEditorOpen() const = 0;
    virtual bool ChangesPending() const = 0;
    // Applies the pending edits; returns once the Apply has finished.
    virtual void ApplyEditsFirst() = 0;
};

struct ProfileSwitchContext {
    ConfigSets& sets;
    AppContext& app;  // the active-profile cache
    UserPrompt& prompt;
    const TextSource& texts;
    std::filesystem::path cachePath;  // the profile cache file, reloaded when edits are thrown away
    KeyMarkSink& keys;                // marks, tooltips and the pending-changes flag
    bool gKeyBankB = false;
};

// Before the keyboard is told to switch profile: refused, with "PROFILE_SEELCT_PROMPT2" and nothing changed, while
// the key editor is open. With edits pending the user is asked ("PROFILE_SELECT_PROMPT", default No): Yes applies
// them first, No throws them away by reloading the profile cache file (the default image, a fallback, when it
// does not load). One question at a time: a switch that comes while the question is on screen goes on without
// asking. True when the switch may go on.
bool PrepareProfileSwitch(ProfileSwitchContext& context, ProfileSwitchWindow& window);

// After the keyboard was told (switched: it holds the profile asked for, whether its reply said so or it said so
// when asked afterwards): ShowProfile, and 1. Otherwise "PROFILE_SWITCH_FAILED" is shown, the key marks stay on the
// profile the keyboard holds (as they were while it cannot be read), never on another block by default, and 0.
int FinishProfileSwitch(ProfileSwitchContext& context, bool switched);

// Tells the keyboard to make profile index (0..2) its active one; when that fails, asks it which profile it holds
// (a failed write leaves the cache unknown, and the reply may have been lost after the keyboard switched). True
// when it holds index.
bool SwitchKeyboardProfile(DeviceLink& link, AppContext& app, int index);

// The key buttons' marks and tooltips from the block of the keyboard's active profile (block 0 while it is
// unknown).
void ShowProfile(ProfileSwitchContext& context);

}  // namespace tessel
