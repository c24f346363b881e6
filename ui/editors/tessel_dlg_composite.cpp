// The key editor's set-up, opening, placement, captions and closing; its pages and Apply are in
// composite_pages.cpp.
#include "ui/editors/tessel_dlg_composite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include "config/key_codes.h"
#include "config/key_functions.h"
#include "ui/editors/composite_placement.h"
#include "ui/editors/composite_texts.h"
#include "ui/editors/editor_look.h"
#include "ui/editors/on_screen_keyboard.h"
#include "ui/framework/private_messages.h"
#include "ui/framework/qt_strings.h"

namespace tessel {

namespace {

// The section of the layout file from which PlaceControls reads the entry of every button, label,
// box and list it places itself.
constexpr const char* kSection = "BUTTONINFO";
// The page pictures, relative to the program folder: per set (key, macro, macro while recording, media,
// function) the normal, over, down and disabled faces. Sets without a disabled picture of their own take the
// macro set's: the pictures differ only in the page tabs and the page area, and every control that can be
// disabled outside the macro page lies elsewhere.
constexpr const char* kFacePictures[5][4] = {
    {"Skins/key_normal.jpg", "Skins/key_over.jpg", "Skins/key_down.jpg", nullptr},
    {"Skins/macro_normal.jpg", "Skins/macro_over.jpg", "Skins/macro_down.jpg", "Skins/macro_disable.jpg"},
    {"Skins/macro2_normal.jpg", "Skins/macro2_over.jpg", "Skins/macro2_down.jpg", "Skins/macro2_disable.jpg"},
    {"Skins/media_normal.jpg", "Skins/media_over.jpg", "Skins/media_down.jpg", nullptr},
    {"Skins/function_normal.jpg", "Skins/function_over.jpg", "Skins/function_down.jpg", nullptr},
};

}  // namespace

// The base class is initialised before services_, so both skin paths are read from the parameter
// before the move empties it. Controls are created here once and then reused: each opening only
// places, fills and labels them again.
CTessel_DlgComposite::CTessel_DlgComposite(CompositeEditorServices services, QWidget* parent)
    : CBaseDialog(parent, services.paths.compositeSkinFile.string(), services.paths.compositeSkinDir.string()),
      services_(std::move(services)) {
    CreateControls();
}

CTessel_DlgComposite::~CTessel_DlgComposite() = default;

void CTessel_DlgComposite::CreateControls() {
    // Binds each button to its id, so that all clicks, page tabs included, arrive in OnCommand and
    // no button needs a slot of its own.
    auto make = [this](int id) {
        auto button = std::make_unique<CPngButton>(this, id);
        connect(button.get(), &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        return button;
    };
    // The page background and the title lie under every other control and let clicks through to the window.
    maskButton_ = make(kIdMask);
    titleButton_ = make(kIdTitle);
    for (CPngButton* b : {maskButton_.get(), titleButton_.get()}) b->setAttribute(Qt::WA_TransparentForMouseEvents);
    okButton_ = make(kIdOk);
    cancelButton_ = make(kIdCancel);
    applyButton_ = make(kIdApply);
    keyPageButton_ = make(kIdPageKey);
    macroPageButton_ = make(kIdPageMacro);
    mediaPageButton_ = make(kIdPageMedia);
    functionPageButton_ = make(kIdPageFunction);
    clearButton_ = make(kIdClear);
    oskButton_ = make(kIdOnScreenKeyboard);
    heading_ = MakeLabel(*this);
    keyHint_ = MakeLabel(*this);
    mediaHint_ = MakeLabel(*this);
    functionHint_ = MakeLabel(*this);
    kbLabel_ = MakeLabel(*this);
    mouLabel_ = MakeLabel(*this);
    keyEdit_ = std::make_unique<QLineEdit>(this);
    keyEdit_->setReadOnly(true);
    kbBox_ = MakeCheckBox(*this);
    mouBox_ = MakeCheckBox(*this);
    // The handlers pass a fixed mode instead of the box's new state, so a click on a box that is
    // already ticked asks for the same mode again. The clicked signal does not fire on setChecked,
    // so ticking a box from code does not come back here.
    connect(kbBox_.get(), &QCheckBox::clicked, this, [this] { SetKeyboardMode(true); });
    connect(mouBox_.get(), &QCheckBox::clicked, this, [this] { SetKeyboardMode(false); });
    mouseList_ = std::make_unique<QComboBox>(this);
    mediaList_ = std::make_unique<QComboBox>(this);
    functionList_ = std::make_unique<QComboBox>(this);
    // The activated signal fires only when the user picks an entry. Filling the lists or setting
    // their index from code therefore does not mark the editor as changed.
    for (QComboBox* list : {mouseList_.get(), mediaList_.get(), functionList_.get()})
        connect(list, &QComboBox::activated, this, [this] { SetChanged(true); });
    macroPage_ = new MacroPage(*this, services_);
    connect(macroPage_, &MacroPage::Changed, this, [this] { SetChanged(true); });
    connect(macroPage_, &MacroPage::RecordClicked, this, [this] { OnRecordClicked(); });
    keyEvents_ = new KeyEventSource(*this, [this](const KeyMessage& message) { return OnKeyMessage(message); });
}

// kIdApply has no case of its own: it is answered by the default branch, which also returns the
// Apply button for an id that is not listed.
CPngButton& CTessel_DlgComposite::Button(int controlId) {
    switch (controlId) {
        case kIdOk: return *okButton_;
        case kIdCancel: return *cancelButton_;
        case kIdPageKey: return *keyPageButton_;
        case kIdPageMacro: return *macroPageButton_;
        case kIdPageMedia: return *mediaPageButton_;
        case kIdPageFunction: return *functionPageButton_;
        case kIdClear: return *clearButton_;
        case kIdOnScreenKeyboard: return *oskButton_;
        case kIdMask: return *maskButton_;
        case kIdTitle: return *titleButton_;
        default: return *applyButton_;
    }
}

bool CTessel_DlgComposite::OpenForKey(int controlId, uint16_t recordIndex, bool macroOnly) {
    // A second call while the editor is open leaves the running edit alone and still counts as
    // success; the new key is not loaded.
    if (open_) return true;
    if (const std::string failure = Prepare(controlId, recordIndex, macroOnly); !failure.empty()) {
        if (services_.reportSkinFailure) services_.reportSkinFailure(failure);
        return false;
    }
    // Blocks in a nested event loop until accept or reject ends the dialog, so true means that the
    // editor has already been closed again.
    exec();
    return true;
}

// The order matters: the skin comes first, so a failure returns before open_ or any edit state is
// touched. The state is then reset, the controls placed and filled, and the record read, and only
// after that can the page of its kind be shown. Since the same dialog serves every key, anything
// not reset here would carry over from the key edited before.
std::string CTessel_DlgComposite::Prepare(int controlId, uint16_t recordIndex, bool macroOnly) {
    if (std::string failure = ApplySkin(); !failure.empty()) return failure;
    if (!facesLoaded_) LoadPageFaces();
    open_ = true;
    buttonId_ = controlId;
    macroOnly_ = macroOnly;
    firstMacroVisit_ = true;
    state_ = KeyEditState{};
    state_.recordIndex = recordIndex;
    capture_.Reset();
    PlaceControls();
    macroPage_->Load();
    FillLists();
    // Must be known before ApplyMacroOnlyLook, which enables the on-screen keyboard button by
    // whether this text is empty.
    onScreenKeyboard_ = services_.findOnScreenKeyboard ? services_.findOnScreenKeyboard()
                                                       : FindOnScreenKeyboard(qEnvironmentVariable("PATH"));
    ReadRecord();
    // Has to follow ReadRecord, which sets the kind from the record. A key whose record is of
    // KindMedia, opened for macros only, thus still starts on the macro page, while state_.opened
    // keeps the record as it was read.
    if (macroOnly_) state_.kind = KindMacro;
    ApplyMacroOnlyLook();
    // The page follows the kind; a kind other than macro, media or function, including the default
    // left when no record could be read, falls through to the key page.
    ShowPage(state_.kind == KindMacro      ? Page::Macro
             : state_.kind == KindMedia    ? Page::Media
             : state_.kind == KindFunction ? Page::Function
                                           : Page::Key,
             true);
    // Comes after the lists are filled and the page is shown, so that nothing done while setting
    // up leaves the editor marked as changed.
    SetChanged(false);
    PlaceOnScreen();
    // Needs the entries made by FillLists, because setItemText does nothing for an index that does
    // not exist, and the final state_ and macroOnly_, which decide the heading, the captions and
    // the text of the key box.
    Relabel(*services_.texts);
    return {};
}

void CTessel_DlgComposite::LoadPageFaces() {
    // Set before the loop, so the pictures are tried only once in the dialog's life: one that
    // fails is reported on the first opening and not loaded again on later ones.
    facesLoaded_ = true;
    const std::string programDir = services_.paths.programDir.string();
    for (int set = 0; set < kPictureSets; ++set)
        for (int face = 0; face < kFacesPerSet; ++face) {
            const char* picture = kFacePictures[set][face];
            // Leaves the image null for the three sets without a disabled picture, so 17 of the 20
            // slots are loaded.
            if (picture == nullptr) continue;
            std::string error;
            if (!LoadStateSurface(faces_[set][face], programDir, picture, size(), &error)) OnSkinPictureFailed(error);
        }
}

void CTessel_DlgComposite::PlaceControls() {
    const std::string& file = LayoutFile();
    const FaceSet faces{};  // the shown page gives the faces (UseFacesOf)
    const std::pair<CPngButton*, const char*> buttons[] = {{maskButton_.get(), "CONTROL_MASK"},
                                                           {titleButton_.get(), "CONTROL_TITLE"},
                                                           {okButton_.get(), "CONTROL_OK"},
                                                           {cancelButton_.get(), "CONTROL_CANCEL"},
                                                           {applyButton_.get(), "CONTROL_APPLY"},
                                                           {keyPageButton_.get(), "CONTROL_KEY"},
                                                           {macroPageButton_.get(), "CONTROL_MACRO"},
                                                           {mediaPageButton_.get(), "CONTROL_MEDIA"},
                                                           {functionPageButton_.get(), "CONTROL_FUNCTION"},
                                                           {clearButton_.get(), "CONTROL_CLEAR"},
                                                           {oskButton_.get(), "CONTROL_OSK"}};
    for (const auto& [button, key] : buttons) {
        // The dialog is reused, so buttons disabled by an earlier macro-only opening are enabled
        // again here; ApplyMacroOnlyLook runs later and disables them anew where needed.
        button->setEnabled(true);
        PlaceImageButton(*button, file, kSection, key, faces);
    }
    PlaceControl(*heading_, file, kSection, "KEY_SETTING");
    PlaceControl(*keyHint_, file, kSection, "TISHI_SINGLE_STATIC");
    PlaceControl(*mediaHint_, file, kSection, "MEDIA_SETTING_TISHI");
    PlaceControl(*functionHint_, file, kSection, "FUNCTION_KEY_SETTING_TISHI");
    PlaceControl(*keyEdit_, file, kSection, "FUNC_KEY_INPUT");
    PlaceControl(*kbBox_, file, kSection, "FUNC_KEY_RADIO_KB");
    PlaceControl(*kbLabel_, file, kSection, "FUNC_KEY_RADIO_KB_STATIC");
    PlaceControl(*mouBox_, file, kSection, "FUNC_KEY_RADIO_MOU");
    PlaceControl(*mouLabel_, file, kSection, "FUNC_KEY_RADIO_MOU_STATIC");
    PlaceControl(*mouseList_, file, kSection, "FUNC_MOUSE_SELECT");
    PlaceControl(*mediaList_, file, kSection, "FUNC_MEDIA_SELECT");
    PlaceControl(*functionList_, file, kSection, "FUNC_FUNCTION_SELECT");
    macroPage_->Place(file, faces);
}

// Adds empty entries only, and Relabel writes their names by position. An entry's index is
// therefore its index in the matching table, and the lists must not be sorted or filtered.
// Clearing first keeps the entries from doubling at each opening.
void CTessel_DlgComposite::FillLists() {
    mouseList_->clear();
    for (std::size_t i = 0; i < MouseActions.size(); ++i) mouseList_->addItem(QString());
    mediaList_->clear();
    for (std::size_t i = 0; i < kMediaFunctionCount; ++i) mediaList_->addItem(QString());
    functionList_->clear();
    for (int i = 0; i < kDeviceFunctionCount; ++i) functionList_->addItem(QString());
    for (QComboBox* list : {mouseList_.get(), mediaList_.get(), functionList_.get()}) list->setCurrentIndex(0);
}

// The record as it is now; an unknown active profile opens the editor as for a default key.
void CTessel_DlgComposite::ReadRecord() {
    const int active = ActiveProfile();
    // Both indexes are checked before the image is touched; on return state_ keeps the defaults
    // set by Prepare.
    if (active < 0 || active >= kProfileBlockCount || state_.recordIndex < 0 || state_.recordIndex >= kRecordsPerBlock)
        return;
    // Held until the function returns, so the test for an image and the copy of the record see the
    // same configuration. Later edits work on the copy in state_ without the lock.
    ConfigLock lock(services_.sets->WorkingConfigLock);
    if (!services_.sets->WorkingConfig.image) return;
    state_.opened = services_.sets->WorkingConfig.image->Record(active, state_.recordIndex);
    state_.kind = state_.opened.kind;
}

void CTessel_DlgComposite::ApplyMacroOnlyLook() {
    for (CPngButton* b :
         {keyPageButton_.get(), mediaPageButton_.get(), functionPageButton_.get(), clearButton_.get()}) {
        b->setEnabled(!macroOnly_);
        // Relabel leaves the same captions empty, so they do not come back with a change of
        // language.
        if (macroOnly_) b->setText(QString());
    }
    oskButton_->setEnabled(!macroOnly_ && !onScreenKeyboard_.isEmpty());
}

void CTessel_DlgComposite::PlaceOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect key = services_.keyButtonRect ? services_.keyButtonRect(buttonId_) : QRect();
    // Prefers the screen that holds the middle of the key, so the editor opens on the monitor
    // where the user clicked. screenAt returns null for a point outside every screen, and the
    // primary screen then stays chosen.
    if (!key.isNull())
        if (QScreen* under = QGuiApplication::screenAt(key.center())) screen = under;
    // With no screen at all, the area is the dialog's own size at the origin, which keeps the
    // placement functions supplied with a valid rectangle.
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, width(), height());
    move(macroOnly_ || key.isNull() ? CentreOnScreen(size(), area) : PlaceBesideKey(key, size(), area));
}

void CTessel_DlgComposite::OnLanguageMessage(uint32_t tag, int languageIndex) {
    // A closed editor can ignore the message because Prepare labels everything again at the next
    // opening.
    if (tag != kTagLang || !open_) return;
    if (!services_.lookup) {
        Relabel(*services_.texts);
        return;
    }
    // The text source is a temporary that exists only for the duration of this call.
    Relabel(IndexedLanguageTexts(services_.lookup, languageIndex));
}

void CTessel_DlgComposite::Relabel(const TextSource& texts) {
    auto text = [&texts](std::string_view key) { return Qs(texts.Text(key)); };
    setWindowTitle(text("MACRO_SETTING"));
    const std::pair<CPngButton*, const char*> captions[] = {
        {keyPageButton_.get(), "SINGLE_KEY"},    {macroPageButton_.get(), "MACRO_SETTING"},
        {mediaPageButton_.get(), "MULTI_MEDIA"}, {functionPageButton_.get(), "FUNCTION_KEY"},
        {okButton_.get(), "MACRO_OK"},           {cancelButton_.get(), "MACRO_CANCLE"},
        {applyButton_.get(), "PROFILE_APPLY"}};
    for (const auto& [button, key] : captions) {
        // In macro-only mode this is true for the key, media and function tabs; the macro tab, OK,
        // Cancel and Apply keep their captions.
        const bool captionless = macroOnly_ && button != macroPageButton_.get() && button != okButton_.get() &&
                                 button != cancelButton_.get() && button != applyButton_.get();
        button->setText(captionless ? QString() : text(key));
        StyleButtonText(*button);
    }
    clearButton_->SetTooltip(text("COMPOSITE_PROMPT_CLEAR"), true);
    oskButton_->SetTooltip(text("COMPOSITE_PROMPT_OSK"), true);
    heading_->setText(text(macroOnly_ ? "MACRO_EDIT_TISHI" : "KEY_SETTING_TISHI"));
    keyHint_->setText(text("SINGLE_STATIC"));
    mediaHint_->setText(text("MEDIA_EDIT_TISHI"));
    functionHint_->setText(text("FUNCTION_TISHI"));
    kbLabel_->setText(text("IDS_MACRO_KB_KEY"));
    mouLabel_->setText(text("IDS_MACRO_MOU_KEY"));
    for (std::size_t i = 0; i < MouseActions.size(); ++i)
        mouseList_->setItemText(static_cast<int>(i), text(MouseActions[i].nameKey));
    // Media entries are named from their key code, as captured keys are, whereas mouse and device
    // functions have text keys of their own.
    for (std::size_t i = 0; i < kMediaFunctionCount; ++i)
        mediaList_->setItemText(static_cast<int>(i), Qs(KeyDisplayName(MediaFunctionList[i].keyCode, texts)));
    for (int i = 0; i < kDeviceFunctionCount; ++i)
        functionList_->setItemText(i, text(DeviceFunctionNameKey(static_cast<uint32_t>(i))));
    // The key box shows a translated name, so it must be rewritten in the new language. In mouse
    // mode, for other kinds or with no key captured it is left as it is.
    if (state_.kind == KindKey && state_.keyboardMode && state_.capturedKey != kNoKey)
        keyEdit_->setText(Qs(KeyDisplayName(state_.capturedKey, texts)));
    macroPage_->Relabel(text);
}

// ---- Closing ----

void CTessel_DlgComposite::Close() {
    keyEvents_->SetListening(false);
    macroPage_->Release();
    SetChanged(false);
    open_ = false;
}

bool CTessel_DlgComposite::AskToClose() {
    if (open_) reject();
    return true;
}

// Cancel, AskToClose and the window's close button all end here. QDialog::reject is called
// directly, past the base dialog, so the skin is released explicitly first; accept leaves the rest
// to CBaseDialog::accept.
void CTessel_DlgComposite::reject() {
    Close();
    ReleaseSkin();
    QDialog::reject();
}

void CTessel_DlgComposite::accept() {
    Close();
    CBaseDialog::accept();
}

void CTessel_DlgComposite::showEvent(QShowEvent* event) {
    CBaseDialog::showEvent(event);
    // Prepare chooses the page while the dialog is still hidden, and Qt lets only a visible widget
    // grab the keyboard, so the grab is brought up to date once the window is shown.
    keyEvents_->RefreshGrab();
}

// A missing picture is only reported and the editor still opens, unlike a failure of ApplySkin,
// which stops the opening.
void CTessel_DlgComposite::OnSkinPictureFailed(const std::string& error) {
    if (services_.reportSkinFailure) services_.reportSkinFailure(error);
}

// Enter and Esc never close the editor; F1 opens the help unless a recording runs.
void CTessel_DlgComposite::keyPressEvent(QKeyEvent* event) {
    // QDialog would press the default button on Enter and reject on Esc; accepting the event here
    // keeps it from getting that far. F1 is accepted during a recording too, without opening the
    // help.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: event->accept(); return;
        case Qt::Key_F1:
            if (!macroPage_->IsRecording() && services_.openHelp) services_.openHelp();
            event->accept();
            return;
        default: CBaseDialog::keyPressEvent(event);
    }
}

// Gives -1 when no service is set, which ReadRecord treats like any other unknown profile.
int CTessel_DlgComposite::ActiveProfile() const { return services_.activeProfile ? services_.activeProfile() : -1; }

}  // namespace tessel
