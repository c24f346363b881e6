/*
 * Edits private copies of the working macros, one shown at a time. Load copies them under the
 * configuration lock, and ListForApply hands them back. The rows in the step list and the
 * play-count field are the live state of the shown macro; they reach its copy only through
 * SaveShownMacro, which therefore has to run before shown_ moves to another macro. Recorded keys
 * pass from OnKeyMessage through the recorder into the step list. Recording and editing a cell
 * exclude each other: starting one ends the other.
 */
#include "ui/editors/macro_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "config/key_tooltips.h"
#include "config/macro_editing.h"
#include "config/record_delay_option.h"
#include "config/utf16_text.h"
#include "ui/editors/editor_look.h"
#include "ui/framework/png_button.h"

namespace tessel {

namespace {

constexpr const char* kSection = "BUTTONINFO";
// Characters the play-count box takes (255 and a little more, so that too large a count can be typed).
constexpr int kPlayCountDigits = 4;

QString NameOf(const MacroRecord& macro) {
    const std::u16string_view name = MacroName(macro);
    return QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

MacroPage::MacroPage(QWidget& dialog, const CompositeEditorServices& services) : QObject(&dialog), services_(services) {
    nameLabel_ = MakeLabel(dialog);
    playCountLabel_ = MakeLabel(dialog);
    recordDelayLabel_ = MakeLabel(dialog);
    macroList_ = std::make_unique<QComboBox>(&dialog);
    macroList_->setEditable(true);
    // The box must not add entries by itself, because an entry's position is used as the index
    // into macros_.
    macroList_->setInsertPolicy(QComboBox::NoInsert);
    macroList_->lineEdit()->setMaxLength(kMaxMacroNameLength);
    connect(macroList_.get(), &QComboBox::activated, this, [this](int position) { SelectMacro(position); });
    connect(macroList_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { TypeName(text); });
    playCount_ = std::make_unique<QLineEdit>(&dialog);
    playCount_->setMaxLength(kPlayCountDigits);
    connect(playCount_.get(), &QLineEdit::textEdited, this, [this](const QString& text) { TypePlayCount(text); });
    recordDelayBox_ = MakeCheckBox(dialog);
    connect(recordDelayBox_.get(), &QCheckBox::clicked, this, [this] { ToggleRecordDelay(); });
    // texts and prompt are dereferenced here and so must be set, whereas settings and
    // activeProfile are tested before use and may be absent.
    steps_ = new StepList(dialog, *services_.texts, *services_.prompt);
    connect(steps_, &StepList::Changed, this, &MacroPage::Changed);
    // Opening a cell editor ends the recording, so keys typed into the cell do not become steps.
    connect(steps_, &StepList::EditStarted, this, [this] { StopRecording(); });
    auto make = [this, &dialog](int id) {
        auto button = std::make_unique<CPngButton>(&dialog, id);
        connect(button.get(), &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        return button;
    };
    newButton_ = make(kIdNewMacro);
    deleteButton_ = make(kIdDeleteMacro);
    recordButton_ = make(kIdRecord);
    deleteStepButton_ = make(kIdDeleteStep);
    clearButton_ = make(kIdClearSteps);
    topButton_ = make(kIdTop);
    upButton_ = make(kIdUp);
    downButton_ = make(kIdDown);
    bottomButton_ = make(kIdBottom);
}

MacroPage::~MacroPage() = default;

// An id outside the listed cases gives the bottom button, so callers must pass one of the page's
// button ids.
CPngButton& MacroPage::Button(int controlId) {
    switch (controlId) {
        case kIdNewMacro: return *newButton_;
        case kIdDeleteMacro: return *deleteButton_;
        case kIdRecord: return *recordButton_;
        case kIdDeleteStep: return *deleteStepButton_;
        case kIdClearSteps: return *clearButton_;
        case kIdTop: return *topButton_;
        case kIdUp: return *upButton_;
        case kIdDown: return *downButton_;
        default: return *bottomButton_;
    }
}

void MacroPage::Place(const std::string& file, const FaceSet& faces) {
    PlaceControl(*nameLabel_, file, kSection, "MARCO_NAME_SETTING");
    PlaceControl(*macroList_, file, kSection, "FUNC_MACRO_LIST");
    PlaceControl(steps_->Table(), file, kSection, "FUNC_MACRO_LIST2");
    PlaceControl(*playCountLabel_, file, kSection, "FUNC_MACRO_CYCLES_PROMPT");
    PlaceControl(*playCount_, file, kSection, "FUNC_MACRO_CYCLES");
    PlaceControl(*recordDelayBox_, file, kSection, "FUNC_MACRO_RECORD_DELAY");
    PlaceControl(*recordDelayLabel_, file, kSection, "FUNC_MACRO_RECORD_DELAY2");
    PlaceImageButton(*newButton_, file, kSection, "FUNC_MACRO_ADD", faces);
    PlaceImageButton(*deleteButton_, file, kSection, "FUNC_MACRO_DELETE", faces);
    PlaceImageButton(*recordButton_, file, kSection, "FUNC_MACRO_RECORD", faces);
    PlaceImageButton(*deleteStepButton_, file, kSection, "FUNC_MACRO_DELETE2", faces);
    PlaceImageButton(*clearButton_, file, kSection, "FUNC_MACRO_CLEAR", faces);
    PlaceImageButton(*topButton_, file, kSection, "FUNC_MACRO_UP_TOP", faces);
    PlaceImageButton(*upButton_, file, kSection, "FUNC_MACRO_UP", faces);
    PlaceImageButton(*downButton_, file, kSection, "FUNC_MACRO_DOWN", faces);
    PlaceImageButton(*bottomButton_, file, kSection, "FUNC_MACRO_DOWN_BOTTOM", faces);
    UpdateStepButtons();
}

void MacroPage::SetFaces(const FaceSet& faces) {
    faces_ = faces;
    for (CPngButton* b :
         {newButton_.get(), deleteButton_.get(), recordButton_.get(), deleteStepButton_.get(), clearButton_.get(),
          topButton_.get(), upButton_.get(), downButton_.get(), bottomButton_.get()})
        b->SetFacesOnly(faces.normal, faces.hover, faces.pressed, faces.disabled, faces.checked, true);
    // The loop has just given the record button the ordinary faces, so its recording look has to
    // be put back if a recording is running.
    ShowRecordingLook(IsRecording());
}

// While recording, the pressed face stands in for the normal, hover and checked faces, so the
// button looks held down wherever the mouse is. The caption is left alone until Relabel has
// supplied a text function.
void MacroPage::ShowRecordingLook(bool recording) {
    const StateSurface* normal = recording ? faces_.pressed : faces_.normal;
    const StateSurface* hover = recording ? faces_.pressed : faces_.hover;
    recordButton_->SetFacesOnly(normal, hover, faces_.pressed, faces_.disabled, normal, true);
    if (text_) recordButton_->setText(text_(recording ? "MACRO_ACTION_STOP_RECORD" : "MACRO_ACTION_RECORD"));
}

void MacroPage::Relabel(const std::function<QString(std::string_view)>& text) {
    // Kept because ShowRecordingLook has to change the caption later, outside a language change.
    text_ = text;
    nameLabel_->setText(text("MACRO_NAME_SETTING"));
    playCountLabel_->setText(text("MACRO_CYCLES"));
    recordDelayLabel_->setText(text("RECORD_DELAY"));
    steps_->SetHeaders(text("MACRO_KEYS_TISHI"), text("MACRO_ACTION_TISHI"), text("MACRO_DELAY_MS"));
    recordButton_->setText(text(IsRecording() ? "MACRO_ACTION_STOP_RECORD" : "MACRO_ACTION_RECORD"));
    const std::pair<CPngButton*, const char*> captions[] = {
        {deleteStepButton_.get(), "A_DELETE"}, {clearButton_.get(), "A_CLEAR"},
        {topButton_.get(), "A_TOP"},           {upButton_.get(), "A_UP"},
        {downButton_.get(), "A_DOWN"},         {bottomButton_.get(), "A_BOTTOM"}};
    for (const auto& [button, key] : captions) button->setText(text(key));
    for (CPngButton* b : {recordButton_.get(), deleteStepButton_.get(), clearButton_.get(), topButton_.get(),
                          upButton_.get(), downButton_.get(), bottomButton_.get()})
        StyleButtonText(*b);
}

void MacroPage::SetVisible(bool visible) {
    visible_ = visible;
    for (QWidget* w : std::initializer_list<QWidget*>{
             nameLabel_.get(), playCountLabel_.get(), recordDelayLabel_.get(), macroList_.get(), playCount_.get(),
             recordDelayBox_.get(), &steps_->Table(), newButton_.get(), deleteButton_.get(), recordButton_.get(),
             deleteStepButton_.get(), clearButton_.get(), topButton_.get(), upButton_.get(), downButton_.get(),
             bottomButton_.get()})
        w->setVisible(visible);
}

int MacroPage::ActiveProfile() const { return services_.activeProfile ? services_.activeProfile() : -1; }

// ---- The list ----

void MacroPage::Load() {
    recorder_.Stop();
    macros_.clear();
    {
        // The lock covers just the copy; the inner block ends it before any widget is touched.
        ConfigLock lock(services_.sets->WorkingConfigLock);
        macros_ = services_.sets->WorkingConfig.macros;
    }
    for (MacroRecord& macro : macros_) macro.isNew = 0;
    shown_ = -1;
    newMacroCounter_ = 0;
    recordDelay_ = services_.settings != nullptr && ReadRecordDelayOption(*services_.settings, *services_.texts);
    recordDelayBox_->setChecked(recordDelay_);
    RefillList();
    steps_->Show({});
    filling_ = true;
    playCount_->setText(QStringLiteral("1"));
    filling_ = false;
    UpdateStepButtons();
}

void MacroPage::Release() {
    // Comes first so that the disabled buttons and the macro list are usable again before the
    // copies go.
    StopRecording();
    steps_->Show({});
    macros_.clear();
    macros_.shrink_to_fit();
    shown_ = -1;
    RefillList();
}

void MacroPage::RefillList() {
    filling_ = true;
    macroList_->clear();
    for (const MacroRecord& macro : macros_) macroList_->addItem(NameOf(macro));
    // Adding the first entry to an empty box makes it current, so the index is set after filling,
    // even when it is -1 for no macro.
    macroList_->setCurrentIndex(shown_);
    if (shown_ < 0) macroList_->setEditText(QString());
    filling_ = false;
}

void MacroPage::SelectMacro(int position) {
    // A position past the end means the last macro: with three macros, 7 becomes 2. With an empty
    // list the result is -1, which shows none.
    if (position >= MacroCount()) position = MacroCount() - 1;
    if (position == shown_) return;
    // Must run while shown_ still names the old macro, or the rows on screen would be written into
    // the newly chosen one.
    SaveShownMacro();
    shown_ = position;
    filling_ = true;
    macroList_->setCurrentIndex(shown_);
    filling_ = false;
    ShowMacro();
}

void MacroPage::SelectMacroById(uint32_t macroId) {
    // The fallback when no id matches: the first macro, or -1 in an empty list. If an id occurs
    // twice, the first match wins.
    int position = macros_.empty() ? -1 : 0;
    for (int i = 0; i < MacroCount(); ++i)
        if (macros_[static_cast<std::size_t>(i)].macroId == macroId) {
            position = i;
            break;
        }
    SelectMacro(position);
    // SelectMacro returns early when the position is already shown, so the rows and play count are
    // loaded from the copy here in that case as well.
    if (shown_ == position) ShowMacro();
}

void MacroPage::ShowMacro() {
    if (shown_ >= 0) {
        const MacroRecord& macro = macros_[static_cast<std::size_t>(shown_)];
        // Takes just the steps in use, not the whole fixed array. With no macro shown, the rows
        // are emptied but the play-count field keeps its text.
        steps_->Show(std::vector<MacroStep>(macro.steps, macro.steps + MacroStepCount(macro)));
        filling_ = true;
        playCount_->setText(QString::number(macro.playCount));
        filling_ = false;
    } else {
        steps_->Show({});
    }
    UpdateStepButtons();
}

void MacroPage::UpdateStepButtons() {
    // These buttons act on the steps of a shown macro. New and delete are not among them, since a
    // macro can be added with none shown.
    const bool shown = shown_ >= 0;
    for (CPngButton* b : {recordButton_.get(), deleteStepButton_.get(), clearButton_.get(), topButton_.get(),
                          upButton_.get(), downButton_.get(), bottomButton_.get()})
        b->setEnabled(shown);
}

void MacroPage::SaveShownMacro() {
    if (macros_.empty() || shown_ < 0) return;
    MacroRecord& macro = macros_[static_cast<std::size_t>(shown_)];
    macro.playCount = static_cast<uint8_t>(PlayCount());
    const std::vector<MacroStep>& rows = steps_->Steps();
    // Rows beyond the fixed array are cut off. The unused tail is then reset, so a macro shortened
    // from five steps to three keeps nothing of steps four and five.
    const std::size_t count = std::min<std::size_t>(rows.size(), kMaxMacroSteps);
    std::copy_n(rows.begin(), count, macro.steps);
    std::fill(macro.steps + count, macro.steps + kMaxMacroSteps, MacroStep{});
    macro.stepCount = static_cast<uint16_t>(count);
}

std::vector<MacroRecord> MacroPage::ListForApply() {
    // The copies lag behind the screen until this call; without it the list would lack the latest
    // edits to the shown macro.
    SaveShownMacro();
    return macros_;
}

void MacroPage::NewMacro() {
    const std::u16string prefix = Utf8ToUtf16(services_.texts->Text("MACRO_NEW_PREFIX"));
    // Tried before anything else changes: when no macro can be made, the list, the shown macro and
    // its rows stay as they were.
    std::optional<MacroRecord> created = CreateNextMacro(macros_, newMacroCounter_, prefix);
    if (!created) {
        services_.prompt->ShowMessage(TooManyMacrosMessage(*services_.texts));
        return;
    }
    // The rows still belong to the previously shown macro, so they are saved before shown_ moves
    // to the new one.
    SaveShownMacro();
    macros_.push_back(*created);
    shown_ = MacroCount() - 1;
    RefillList();
    ShowMacro();
    emit Changed();
}

void MacroPage::DeleteShownMacro() {
    if (macros_.empty() || shown_ < 0) return;
    const MacroRecord& macro = macros_[static_cast<std::size_t>(shown_)];
    // A result of 0 ends the deletion with the macro kept.
    if (KeysUsingMacro(*services_.sets, macro, ActiveProfile(), *services_.prompt, *services_.texts) == 0) return;
    macros_.erase(macros_.begin() + shown_);
    // The macro before the deleted one is shown next: deleting position 2 shows 1, and deleting 0
    // shows the one that moved up to 0. An emptied list gives -1. The rows are not saved first, as
    // they belong to the macro just erased.
    shown_ = macros_.empty() ? -1 : std::max(0, shown_ - 1);
    RefillList();
    ShowMacro();
    emit Changed();
}

void MacroPage::TypeName(const QString& text) {
    if (filling_) return;
    const std::u16string name = CutMacroName(text.toStdU16String());
    if (shown_ < 0 || macros_.empty()) {
        // No macro is shown (an empty list, or a key whose function is not a macro): the name is a new macro's,
        // added at the end of the list and shown.
        if (macros_.size() >= static_cast<std::size_t>(kMaxMacros)) {
            // The typed text is taken back before the message, so the field does not show a name
            // that no macro has.
            filling_ = true;
            macroList_->setEditText(QString());
            filling_ = false;
            services_.prompt->ShowMessage(TooManyMacrosMessage(*services_.texts));
            return;
        }
        // The id is chosen from the list as it stands, before the new macro joins it. No save is
        // needed here, because no macro was shown.
        macros_.push_back(MakeNewMacro(name, LowestFreeMacroId(macros_)));
        shown_ = MacroCount() - 1;
        filling_ = true;
        macroList_->addItem(NameOf(macros_.back()));
        macroList_->setCurrentIndex(shown_);
        filling_ = false;
        ShowMacro();
    } else {
        // The name goes straight into the copy and the list entry follows it; steps and play count
        // wait for SaveShownMacro.
        SetMacroName(macros_[static_cast<std::size_t>(shown_)], name);
        filling_ = true;
        macroList_->setItemText(shown_, NameOf(macros_[static_cast<std::size_t>(shown_)]));
        filling_ = false;
    }
    emit Changed();
}

// ---- Play count ----

void MacroPage::TypePlayCount(const QString& text) {
    if (filling_) return;
    const int count = ClampPlayCount(ParseTypedNumber(text.toStdString()));
    // The field is rewritten only if its text is not the plain form of the clamped number, because
    // setText moves the cursor to the end. The number itself is not stored here; PlayCount reads
    // the field again when the macro is saved.
    if (QString::number(count) != text) {
        filling_ = true;
        playCount_->setText(QString::number(count));
        filling_ = false;
    }
    emit Changed();
}

int MacroPage::PlayCount() const { return ClampPlayCount(ParseTypedNumber(playCount_->text().toStdString())); }

// ---- Recording ----

void MacroPage::StartRecording(uint64_t startTime) {
    if (IsRecording() || shown_ < 0) return;
    // Finishes an open cell first, storing a typed delay, so the coming keys are recorded rather
    // than typed into it.
    steps_->EndEdit();
    recorder_.Start(startTime);
    ShowRecordingLook(true);
    // With these disabled, the user cannot switch, add or delete a macro while steps are still
    // arriving for the shown one.
    for (QWidget* w : std::initializer_list<QWidget*>{newButton_.get(), deleteButton_.get(), macroList_.get()})
        w->setEnabled(false);
}

void MacroPage::StopRecording() {
    // Makes the call harmless when nothing is being recorded, so cell editing and Release can call
    // it unconditionally.
    if (!IsRecording()) return;
    recorder_.Stop();
    ShowRecordingLook(false);
    for (QWidget* w : std::initializer_list<QWidget*>{newButton_.get(), deleteButton_.get(), macroList_.get()})
        w->setEnabled(true);
}

bool MacroPage::OnKeyMessage(const KeyMessage& message) {
    if (!IsRecording()) return false;
    RecorderOutcome outcome = recorder_.HandleKeyMessage(message);
    // One message may yield no step or several. The delay option is applied to each step as it
    // arrives, so switching it during a recording affects later steps and leaves earlier rows
    // alone. The key counts as consumed on the recorder's word, even if its step was dropped.
    for (RecordedStep& step : outcome.steps) {
        step.delay = RecordedDelay(step.delay, recordDelay_);
        steps_->InsertRecorded(step);  // a full list drops the step
    }
    return outcome.consumed;
}

void MacroPage::ToggleRecordDelay() {
    recordDelay_ = !recordDelay_;
    // Keeps the box in step with the field whether the change came from a click, which has already
    // flipped the box, or from a direct call. The option is written to the settings at once and
    // does not wait for Apply.
    recordDelayBox_->setChecked(recordDelay_);
    if (services_.settings != nullptr) WriteRecordDelayOption(*services_.settings, *services_.texts, recordDelay_);
}

// ---- Buttons ----

void MacroPage::OnCommand(int controlId) {
    switch (controlId) {
        case kIdNewMacro: NewMacro(); break;
        case kIdDeleteMacro: DeleteShownMacro(); break;
        // Only announced: StartRecording needs the time of the starting event, which the page does
        // not have.
        case kIdRecord: emit RecordClicked(); break;
        case kIdDeleteStep: steps_->RemoveSelected(); break;
        case kIdClearSteps:
            // The question is asked only when there are rows to lose.
            if (steps_->Count() > 0 &&
                services_.prompt->AskYesNo(services_.texts->Text("MACRO_ACTION_CLEAR_CONFIRM"), false))
                steps_->RemoveAll();
            break;
        case kIdTop: steps_->MoveSelected(StepList::Move::Top); break;
        case kIdUp: steps_->MoveSelected(StepList::Move::Up); break;
        case kIdDown: steps_->MoveSelected(StepList::Move::Down); break;
        case kIdBottom: steps_->MoveSelected(StepList::Move::Bottom); break;
        default: break;
    }
}

}  // namespace tessel
