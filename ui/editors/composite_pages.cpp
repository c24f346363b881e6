// The key editor's pages, its key capture, its commands and Apply.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "config/key_codes.h"
#include "config/key_functions.h"
#include "config/key_tooltips.h"
#include "ui/editors/on_screen_keyboard.h"
#include "ui/editors/tessel_dlg_composite.h"

namespace tessel {

namespace {

// Picture sets of the pages (rows of the dialog's face table).
constexpr int kKeySet = 0, kMacroSet = 1, kMediaSet = 3, kFunctionSet = 4;
// Columns within a page's row of the face table. There is none for the checked state; UseFacesOf
// passes the normal face for it.
constexpr int kNormalFace = 0, kOverFace = 1, kDownFace = 2, kDisabledFace = 3;

// Stands in for the main window's key buttons when the editor runs without one.
class NoKeyButtons : public KeyMarkSink {
public:
    // Each call is ignored, so Apply can hand on a sink without testing for null.
    void SetMarked(int, bool) override {}
    void SetTooltip(int, const std::string&) override {}
    void RedrawKeyboard() override {}
    void SetChangesPending(bool) override {}
};

// The mouse-list entry of a mouse action's key code, or -1 for any other key.
int MouseEntryOf(uint32_t code) {
    // The first match wins. The index doubles as the row in mouseList_, so the table and the list
    // must keep the same order.
    for (std::size_t i = 0; i < MouseActions.size(); ++i)
        if (MouseActions[i].keyCode == code) return static_cast<int>(i);
    return -1;
}

}  // namespace

// ---- Pages ----

void CTessel_DlgComposite::ShowPage(Page page, bool initial) {
    // page_ is set first because SetPageVisibility reads it at the end. With initial set, the page
    // is filled from the opened record; on a later switch its controls keep what they hold, apart
    // from the first visit to the macro page.
    const Page previous = page_;
    page_ = page;
    // Has to come before the listening state is worked out below, where a running recording would
    // keep the editor listening.
    if (page != Page::Macro) macroPage_->StopRecording();
    switch (page) {
        case Page::Macro:
            if (initial) {
                macroPage_->SelectMacroById(state_.opened.value);
            } else if (firstMacroVisit_ && state_.opened.value == 0 && macroPage_->MacroCount() > 0) {
                // The first switch to this page preselects the top macro when the opened value is
                // 0. The flag is then cleared, so later visits keep the user's choice; opening
                // directly on the page does not clear it.
                macroPage_->SelectMacro(0);
            }
            if (!initial) firstMacroVisit_ = false;
            break;
        case Page::Media:
            // The stored value serves as a list row only if it is within the table; a larger one
            // leaves the selection alone.
            if (initial && state_.opened.value < kMediaFunctionCount)
                mediaList_->setCurrentIndex(static_cast<int>(state_.opened.value));
            break;
        case Page::Function:
            if (initial && state_.opened.value < static_cast<uint32_t>(kDeviceFunctionCount))
                functionList_->setCurrentIndex(static_cast<int>(state_.opened.value));
            break;
        case Page::Key: ShowSingleKeyPage(initial); break;
    }
    // Capture state left from this visit must not affect the first key of the next one.
    if (previous == Page::Key && page != Page::Key) capture_.Reset();
    keyEvents_->SetListening(page == Page::Key || macroPage_->IsRecording());
    UseFacesOf(page);
    SetPageVisibility();
}

void CTessel_DlgComposite::ShowSingleKeyPage(bool initial) {
    if (!initial) return;
    state_.capturedKey = static_cast<uint16_t>(state_.opened.value);
    // Only a key assignment is looked up as a mouse action. Other kinds get -1 and end in keyboard
    // mode with an empty field.
    const int mouseEntry = state_.kind == KindKey ? MouseEntryOf(state_.capturedKey) : -1;
    if (mouseEntry >= 0) {
        mouseList_->setCurrentIndex(mouseEntry);
        SetKeyboardMode(false);
    } else {
        SetKeyboardMode(true);
        if (state_.kind == KindKey && state_.capturedKey != kNoKey)
            keyEdit_->setText(QString::fromStdString(KeyDisplayName(state_.capturedKey, *services_.texts)));
        else
            keyEdit_->clear();
    }
    // SetKeyboardMode has just forced KindKey; without this line a default key would count as a
    // key assignment as soon as the editor opened.
    state_.kind = state_.opened.kind;  // choosing the mode on opening changes nothing
}

void CTessel_DlgComposite::SetPageVisibility() {
    const bool key = page_ == Page::Key;
    for (QWidget* w : std::initializer_list<QWidget*>{keyHint_.get(), keyEdit_.get(), kbBox_.get(), kbLabel_.get(),
                                                      mouBox_.get(), mouLabel_.get(), mouseList_.get()})
        w->setVisible(key);
    mediaHint_->setVisible(page_ == Page::Media && !macroOnly_);
    mediaList_->setVisible(page_ == Page::Media);
    functionHint_->setVisible(page_ == Page::Function && !macroOnly_);
    functionList_->setVisible(page_ == Page::Function);
    // Must follow the loop above, which shows this hint together with the rest of the single-key
    // page.
    if (macroOnly_) keyHint_->setVisible(false);
    macroPage_->SetVisible(page_ == Page::Macro);
    keyPageButton_->SetChecked(key, true);
    macroPageButton_->SetChecked(page_ == Page::Macro, true);
    mediaPageButton_->SetChecked(page_ == Page::Media, true);
    functionPageButton_->SetChecked(page_ == Page::Function, true);
}

// Every image button takes its faces from the shown page's picture set.
void CTessel_DlgComposite::UseFacesOf(Page page) {
    const int set = page == Page::Macro      ? kMacroSet
                    : page == Page::Media    ? kMediaSet
                    : page == Page::Function ? kFunctionSet
                                             : kKeySet;
    // A page with no disabled picture of its own borrows the macro page's.
    const QImage& disabled =
        faces_[set][kDisabledFace].isNull() ? faces_[kMacroSet][kDisabledFace] : faces_[set][kDisabledFace];
    // The set holds addresses into faces_, not copies. The last entry, for checked buttons, is the
    // normal face again.
    const FaceSet faces{&faces_[set][kNormalFace], &faces_[set][kOverFace], &faces_[set][kDownFace], &disabled,
                        &faces_[set][kNormalFace]};
    for (CPngButton* b : {maskButton_.get(), titleButton_.get(), okButton_.get(), cancelButton_.get(),
                          applyButton_.get(), keyPageButton_.get(), macroPageButton_.get(), mediaPageButton_.get(),
                          functionPageButton_.get(), clearButton_.get(), oskButton_.get()})
        b->SetFacesOnly(faces.normal, faces.hover, faces.pressed, faces.disabled, faces.checked, true);
    macroPage_->SetFaces(faces);
}

// Exactly one of the key field and the mouse list is enabled, and the two boxes mirror that. The
// kind becomes KindKey in both modes, so a caller that needs another kind must set it after this
// call, as ShowSingleKeyPage and OnClear do.
void CTessel_DlgComposite::SetKeyboardMode(bool keyboard) {
    state_.keyboardMode = keyboard;
    keyEdit_->setEnabled(keyboard);
    mouseList_->setEnabled(!keyboard);
    kbBox_->setChecked(keyboard);
    mouBox_->setChecked(!keyboard);
    state_.kind = KindKey;
}

// Turns a page choice into an assignment kind. Going from a macro to the single-key page changes
// KindMacro to KindKey, while a default key already on that page stays KindDefault, because the
// Key case returns early.
void CTessel_DlgComposite::OnPageButton(Page page) {
    if (macroOnly_ && page != Page::Macro) return;
    uint16_t kind = KindKey;
    switch (page) {
        case Page::Macro: kind = KindMacro; break;
        case Page::Media: kind = KindMedia; break;
        case Page::Function: kind = KindFunction; break;
        case Page::Key:
            // The single-key page is already shown for a default key and a key assignment.
            if (state_.kind == KindDefault || state_.kind == KindKey) return;
            break;
    }
    // Clicking the current page's button again must not mark the record as changed.
    if (state_.kind == kind) return;
    state_.kind = kind;
    ShowPage(page, false);
    SetChanged(true);
}

void CTessel_DlgComposite::OnClear() {
    // From another page this switches the kind to KindKey. A key that is already KindDefault stays
    // so, and the next test returns because there is nothing to clear.
    OnPageButton(Page::Key);
    if (state_.kind != KindKey) return;
    keyEdit_->clear();
    state_.capturedKey = kNoKey;
    SetKeyboardMode(true);
    // Set last, since SetKeyboardMode has just made the kind KindKey.
    state_.kind = KindDefault;
    SetChanged(true);
}

void CTessel_DlgComposite::OnOnScreenKeyboard() {
    if (onScreenKeyboard_.isEmpty()) return;
    if (services_.startProgram)
        services_.startProgram(onScreenKeyboard_);
    else
        StartOnScreenKeyboard(onScreenKeyboard_);
}

void CTessel_DlgComposite::OnRecordClicked() {
    if (macroPage_->IsRecording())
        macroPage_->StopRecording();
    else
        macroPage_->StartRecording(keyEvents_->LastInputTime());
    // Asks the macro page again instead of assuming that the start or stop took effect.
    keyEvents_->SetListening(page_ == Page::Key || macroPage_->IsRecording());
}

// ---- Keys ----

bool CTessel_DlgComposite::OnKeyMessage(const KeyMessage& message) {
    // Returning true means the message is used up; false lets it go on to others.
    if (!open_) return false;
    if (page_ == Page::Macro) return macroPage_->OnKeyMessage(message);
    if (page_ != Page::Key) return false;
    const CaptureOutcome outcome = capture_.HandleKeyMessage(message, state_.keyboardMode);
    // In mouse mode Apply sends the chosen mouse action, so a key (the Windows and Application keys are
    // reported in either mode) is swallowed without being shown as the key's new function.
    if (outcome.action == CaptureAction::Capture && state_.keyboardMode) Capture(outcome.code);
    return outcome.action != CaptureAction::PassOn;
}

void CTessel_DlgComposite::Capture(uint16_t code) {
    // Setting the kind as well turns a default key into a key assignment with the first captured
    // key.
    state_.capturedKey = code;
    keyEdit_->setText(QString::fromStdString(KeyDisplayName(code, *services_.texts)));
    state_.kind = KindKey;
    SetChanged(true);
}

// ---- Commands ----

void CTessel_DlgComposite::SetChanged(bool changed) {
    // The flag and the Apply button's enabled state are changed together here so that they cannot
    // drift apart.
    changed_ = changed;
    applyButton_->setEnabled(changed);
}

void CTessel_DlgComposite::OnCommand(int command) {
    switch (command) {
        case kIdOk:
            // Only a missing macro choice keeps the dialog open, so that the user can pick one;
            // any other result closes it.
            if (Apply() != ApplyResult::NoMacroChosen) accept();
            break;
        case kIdCancel: reject(); break;
        case kIdApply: Apply(); break;
        case kIdPageKey: OnPageButton(Page::Key); break;
        case kIdPageMacro: OnPageButton(Page::Macro); break;
        case kIdPageMedia: OnPageButton(Page::Media); break;
        case kIdPageFunction: OnPageButton(Page::Function); break;
        case kIdClear: OnClear(); break;
        case kIdOnScreenKeyboard: OnOnScreenKeyboard(); break;
        default: break;
    }
}

CTessel_DlgComposite::ApplyResult CTessel_DlgComposite::Apply() {
    // Editing and recording end before ListForApply reads the macros below, so the list no longer
    // changes while it is being applied.
    macroPage_->Steps().EndEdit();
    macroPage_->StopRecording();
    // The message boxes need the keyboard: the single-key page's grab is let go while they may be shown.
    keyEvents_->SetListening(false);
    // Without a callback the configuration counts as readable.
    const bool readable = !services_.ensureConfigurationRead || services_.ensureConfigurationRead();
    keyEvents_->SetListening(page_ == Page::Key);
    if (!readable) return ApplyResult::NotWritten;
    const int active = ActiveProfile();
    // The profile is checked before anything is written, because both the macros and the record
    // are stored for it.
    if (active < 0) {
        Say("APPLY_PROMPT");
        return ApplyResult::NotWritten;
    }
    // A macro assignment with macros to choose from but none chosen would store macro id 0, which the keyboard
    // would play as the first macro.
    if (state_.kind == KindMacro && macroPage_->MacroCount() > 0 && macroPage_->ShownMacro() < 0) {
        Say("MACRO_NONE_CHOSEN");
        return ApplyResult::NoMacroChosen;
    }
    keyEvents_->SetListening(page_ == Page::Key);
    NoKeyButtons noButtons;
    // noButtons is declared outside this expression because sink may refer to it until the
    // function returns.
    KeyMarkSink& sink = services_.keySink != nullptr ? *services_.keySink : noButtons;
    const bool bankB = services_.gKeyBankIsB && services_.gKeyBankIsB();
    // The same copy goes to ApplyMacroList and BuildEditedRecord, so both work from identical
    // macros.
    const std::vector<MacroRecord> macros = macroPage_->ListForApply();
    ApplyMacroList(*services_.sets, macros, active, bankB, sink);

    state_.currentMacro = macroPage_->ShownMacro();
    state_.playCount = macroPage_->PlayCount();
    // A list with no selection reports -1, which becomes entry 0 here. currentMacro above is not
    // raised this way and may be negative when there are no macros.
    state_.mouseEntry = std::max(0, mouseList_->currentIndex());
    state_.mediaSelection = static_cast<uint32_t>(std::max(0, mediaList_->currentIndex()));
    state_.functionSelection = static_cast<uint32_t>(std::max(0, functionList_->currentIndex()));
    const KeyRecord record = BuildEditedRecord(state_, macros);
    // The opened values follow only a successful write, so they keep describing what is stored.
    if (WriteEditedRecord(*services_.sets, active, state_.recordIndex, record)) {
        state_.opened.kind = record.kind;
        state_.opened.aux = record.aux;
        state_.opened.value = record.value;
    }
    // Runs after the write because the buttons are refreshed from the stored sets.
    RefreshKeyButtons(*services_.sets, active, bankB, sink, *services_.texts);
    SetChanged(false);
    sink.SetChangesPending(true);
    return ApplyResult::Written;
}

void CTessel_DlgComposite::Say(std::string_view textKey) {
    // The message box needs the keyboard: the single-key page's grab is let go while it is shown.
    keyEvents_->SetListening(false);
    services_.prompt->ShowMessage(services_.texts->Text(textKey));
    // Listening depends on the page alone here; Apply has already stopped any recording before it
    // calls this.
    keyEvents_->SetListening(page_ == Page::Key);
}

}  // namespace tessel
