#include "profiles/profile_selection.h"

#include <algorithm>
#include <atomic>

#include "config/active_profile.h"
#include "config/image_file.h"
#include "config/key_tooltips.h"

namespace tessel {

namespace {

// The one question about unsaved edits on screen, process-wide: applying from it can come back into a switch.
std::atomic<bool> questionOnScreen{false};

void ThrowEditsAway(ProfileSwitchContext& context) {
    context.keys.SetChangesPending(false);
    if (context.app.activeProfile.load() < 0) return;
    ConfigLock lock(context.sets.WorkingConfigLock);
    FreeKeyPaths(context.sets.WorkingConfig);
    FreeMacros(context.sets.WorkingConfig);
    FreeImage(context.sets.WorkingConfig);
    // The cache file holds what the working configuration held when it was last loaded or saved, so its source
    // stays; without the file only the default image is left, which must never be sent.
    if (LoadImageFile(context.sets, context.cachePath) == 0) {
        CreateDefaultImage(context.sets);
        context.sets.WorkingSource.store(ConfigurationSource::Fallback);
    }
}

void SettleUnsavedEdits(ProfileSwitchContext& context, ProfileSwitchWindow& window) {
    if (questionOnScreen.exchange(true)) return;
    if (context.prompt.AskYesNo(context.texts.Text("PROFILE_SELECT_PROMPT"), false)) {
        window.ApplyEditsFirst();
    } else {
        ThrowEditsAway(context);
    }
    questionOnScreen.store(false);
}

}  // namespace

bool PrepareProfileSwitch(ProfileSwitchContext& context, ProfileSwitchWindow& window) {
    if (window.KeyEditorOpen()) {
        context.prompt.ShowMessage(context.texts.Text("PROFILE_SEELCT_PROMPT2"));
        return false;
    }
    if (window.ChangesPending()) SettleUnsavedEdits(context, window);
    return true;
}

int FinishProfileSwitch(ProfileSwitchContext& context, bool switched) {
    if (!switched) {
        // The key marks follow the profile the keyboard told, never block 0 by default while it is unknown;
        // edits thrown away before reloaded the configuration they are drawn from.
        if (context.app.activeProfile.load() >= 0) ShowProfile(context);
        context.prompt.ShowMessage(context.texts.Text("PROFILE_SWITCH_FAILED"));
        return 0;
    }
    ShowProfile(context);
    return 1;
}

bool SwitchKeyboardProfile(DeviceLink& link, AppContext& app, int index) {
    if (SetActiveProfile(link, app, index) == kResultDone) return true;
    return GetActiveProfile(link, app) == index;
}

void ShowProfile(ProfileSwitchContext& context) {
    ConfigLock lock(context.sets.WorkingConfigLock);
    RefreshKeyButtons(context.sets, std::max(context.app.activeProfile.load(), 0), context.gKeyBankB, context.keys,
                      context.texts);
}

}  // namespace tessel
