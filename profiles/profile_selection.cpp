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
        window.ApplyPendingChanges();
    } else {
        ThrowEditsAway(context);
    }
    questionOnScreen.store(false);
}

}  // namespace

int SelectProfile(ProfileSwitchContext& context, ProfileSwitchWindow& window, int index) {
    if (index >= kProfileCount) index = 0;
    if (window.KeyEditorOpen()) {
        context.prompt.ShowMessage(context.texts.Text("PROFILE_SEELCT_PROMPT2"));
        return 0;
    }
    if (window.ChangesPending()) SettleUnsavedEdits(context, window);
    SetActiveProfile(context.link, context.app, index);
    ShowProfile(context);
    return 1;
}

void ShowProfile(ProfileSwitchContext& context) {
    ConfigLock lock(context.sets.WorkingConfigLock);
    RefreshKeyButtons(context.sets, std::max(context.app.activeProfile.load(), 0), context.gKeyBankB, context.keys,
                      context.texts);
}

}  // namespace tessel
