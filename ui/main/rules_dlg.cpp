// The per-application rules dialog, placed from its layout file Rules.ini.
#include "ui/main/rules_dlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <utility>

#include "config/text_format.h"
#include "ui/editors/editor_look.h"
#include "ui/framework/field_look.h"
#include "ui/framework/skin_placement.h"
#include "ui/framework/qt_strings.h"
#include "watchers/watcher_note.h"

namespace tessel {

namespace {

constexpr const char* kRulesLayoutName = "Rules.ini";
// The state pictures, relative to the program folder.
constexpr DialogFacePictures kRulesPictures{"Skins/rules_normal.jpg", "Skins/rules_over.jpg", "Skins/rules_down.jpg",
                                             "Skins/rules_disable.jpg"};

// The fallback box's rows: "stay" first, then the profiles 1..3.
constexpr int kStayRow = 0;

QString TextOf(const TextSource& texts, const RuleText& text) {
    // A text that carries a number has it put into its format; one without is shown as it stands,
    // with no formatting step.
    const std::string format = texts.Text(text.key);
    return Qs(text.number ? FormatWithInteger(format, *text.number) : format);
}

}  // namespace

CRulesDlg::CRulesDlg(RulesDialogServices services, QWidget* parent)
    : CBaseDialog(parent, (services.paths.skinDir / kRulesLayoutName).string(), services.paths.skinDir.string()),
      services_(std::move(services)) {
    // The base class was given its paths from services before services_ took the object over by
    // move. From here on only services_ may be used, which is also what Text reads.
    setWindowTitle(Qs(Text("RULES_DLG_TITLE")));
    caption_ = MakeLabel(*this);
    caption_->setText(Qs(Text("RULES_DLG_TITLE")));
    table_ = std::make_unique<QTableWidget>(0, 4, this);
    table_->setStyleSheet(QString::fromLatin1(kListStyleSheet));
    table_->setHorizontalHeaderLabels({Qs(Text("RULES_DLG_COL_APP")), Qs(Text("RULES_DLG_COL_EXE")),
                                       Qs(Text("RULES_DLG_COL_TITLE")), Qs(Text("RULES_DLG_COL_PROFILE"))});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells are only a view of the stored rules. Changes go through the editor and the store
    // and come back with Reload, so typing into a cell would alter nothing stored.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // The application and the title part take the room; program and profile what they need.
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(kColumnApp, QHeaderView::Stretch);
    header->setSectionResizeMode(kColumnExecutable, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kColumnTitle, QHeaderView::Stretch);
    header->setSectionResizeMode(kColumnProfile, QHeaderView::ResizeToContents);
    // The clicked cell is not passed on: a double click makes its row current, and EditSelected
    // works from the current row.
    connect(table_.get(), &QTableWidget::cellDoubleClicked, this, [this] { EditSelected(); });

    // Builds one button whose click sends its own id to OnCommand. The id is captured by value,
    // since the parameter is gone when the click comes.
    auto make = [this](int id, const char* key) {
        auto button = std::make_unique<CPngButton>(this, id);
        StyleButtonText(*button);
        button->setText(Qs(Text(key)));
        connect(button.get(), &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        return button;
    };
    add_ = make(kIdAdd, "RULES_DLG_ADD");
    edit_ = make(kIdEdit, "RULES_DLG_EDIT");
    remove_ = make(kIdRemove, "RULES_DLG_REMOVE");
    up_ = make(kIdUp, "RULES_DLG_UP");
    down_ = make(kIdDown, "RULES_DLG_DOWN");
    close_ = make(kIdClose, "RULES_DLG_CLOSE");

    fallbackLabel_ = MakeLabel(*this);
    fallbackLabel_->setText(Qs(Text("RULES_DLG_FALLBACK")));
    fallback_ = std::make_unique<QComboBox>(this);
    fallback_->setStyleSheet(QString::fromLatin1(kFieldStyleSheet));
    fallback_->addItem(Qs(Text("RULES_DLG_STAY")));
    for (int profile = 1; profile <= kRuleProfileCount; ++profile)
        fallback_->addItem(Qs(FormatWithInteger(Text("RULES_DLG_PROFILE"), profile)));
    // Connected only after the rows are in: adding the first row moves the index from -1 to 0,
    // which OnFallbackChosen would take for a choice and store as "stay".
    connect(fallback_.get(), &QComboBox::currentIndexChanged, this, &CRulesDlg::OnFallbackChosen);

    watcherLine_ = MakeLabel(*this);
    messages_ = MakeLabel(*this);
    // Has to come last, because it fills the table, the fallback box and both text labels made
    // above.
    Reload();
}

CRulesDlg::~CRulesDlg() = default;

bool CRulesDlg::Open() {
    // A visible dialog keeps its skin and is only refreshed and brought to the front. A closed one
    // has released its skin in accept or reject and needs Prepare again; when that fails, nothing
    // is shown and the caller gets false.
    if (!isVisible()) {
        if (const std::string failure = Prepare(); !failure.empty()) {
            if (services_.reportSkinFailure) services_.reportSkinFailure(failure);
            return false;
        }
    }
    Reload();
    show();
    raise();
    activateWindow();
    return true;
}

std::string CRulesDlg::Prepare() {
    if (std::string failure = ApplySkin(); !failure.empty()) return failure;
    faces_.LoadOnce(kRulesPictures, services_.paths.programDir.string(), size(),
                    [this](const std::string& error) { OnSkinPictureFailed(error); });
    // Needs the faces loaded just before. A failed state picture is reported but does not stop the
    // placement, unlike a failed skin.
    PlaceControls();
    return {};
}

void CRulesDlg::PlaceControls() {
    const std::string& file = LayoutFile();
    const FaceSet faces = faces_.Faces();
    PlaceImageButton(*add_, file, kSkinButtonSection, "FUNC_ADD", faces);
    PlaceImageButton(*edit_, file, kSkinButtonSection, "FUNC_EDIT", faces);
    PlaceImageButton(*remove_, file, kSkinButtonSection, "FUNC_REMOVE", faces);
    PlaceImageButton(*up_, file, kSkinButtonSection, "FUNC_UP", faces);
    PlaceImageButton(*down_, file, kSkinButtonSection, "FUNC_DOWN", faces);
    PlaceImageButton(*close_, file, kSkinButtonSection, "CONTROL_CLOSE", faces);
    PlaceControl(*caption_, file, kSkinButtonSection, "CONTROL_TITLE");
    PlaceControl(*table_, file, kSkinButtonSection, "RULES_LIST");
    PlaceControl(*fallbackLabel_, file, kSkinButtonSection, "FALLBACK_LABEL");
    PlaceControl(*fallback_, file, kSkinButtonSection, "FALLBACK_BOX");
    PlaceControl(*watcherLine_, file, kSkinButtonSection, "WATCHER_TEXT");
    PlaceControl(*messages_, file, kSkinButtonSection, "MESSAGES_TEXT");
}

void CRulesDlg::OnCommand(int command) {
    switch (command) {
        case kIdAdd: Add(); break;
        case kIdEdit: EditSelected(); break;
        case kIdRemove: RemoveSelected(); break;
        case kIdUp: MoveSelected(-1); break;
        case kIdDown: MoveSelected(+1); break;
        case kIdClose: accept(); break;
        default: break;
    }
}

CPngButton& CRulesDlg::Button(int controlId) const {
    switch (controlId) {
        case kIdAdd: return *add_;
        case kIdEdit: return *edit_;
        case kIdRemove: return *remove_;
        case kIdUp: return *up_;
        case kIdDown: return *down_;
        // An id that matches no other button gives the Close button, so the reference is valid for
        // unknown ids too.
        default: return *close_;
    }
}

void CRulesDlg::Reload() {
    LoadedRules loaded = LoadRules(*services_.store);
    for (const RulesMessage& message : loaded.messages) {
        const QString line = TextOf(*services_.texts, RulesMessageText(message));
        // Problems are collected over repeated loads, since a later load may no longer report what
        // an earlier one found. The comparison keeps a problem that is still there from being
        // listed again after each edit.
        if (!storedProblems_.contains(line)) storedProblems_.append(line);
    }
    ShowRules(loaded.rules);
    ShowWatcher();
    ShowMessages();
}

void CRulesDlg::ShowRules(const ProfileRules& rules) {
    // Taken before the row count changes, and restored by position: after a reload the selection
    // stays on the same row number, whichever rule stands there now. Done selects another row
    // afterwards when the edit calls for it.
    const int selected = table_->currentRow();
    table_->setRowCount(static_cast<int>(rules.rules.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const ProfileRule& rule = rules.rules[static_cast<std::size_t>(row)];
        // The table owns its items and deletes the one a cell held before, so refilling rows on
        // each reload does not pile up old items.
        table_->setItem(row, kColumnApp, new QTableWidgetItem(Qs(rule.app)));
        table_->setItem(row, kColumnExecutable, new QTableWidgetItem(Qs(rule.executable)));
        table_->setItem(row, kColumnTitle, new QTableWidgetItem(Qs(rule.titleContains)));
        // Stored profiles count from 0 and are shown from 1: stored 2 reads "3".
        table_->setItem(row, kColumnProfile, new QTableWidgetItem(QString::number(rule.profile + 1)));
    }
    if (selected >= 0 && selected < table_->rowCount()) table_->selectRow(selected);
    // setCurrentIndex emits currentIndexChanged, and without this flag OnFallbackChosen would
    // write the value just loaded back to the store and reload in turn.
    showing_ = true;
    // Row 0 means "stay", so a stored fallback of profile 0 selects row 1, and no fallback selects
    // row 0.
    fallback_->setCurrentIndex(rules.fallback ? *rules.fallback + 1 : kStayRow);
    showing_ = false;
}

// The same note the session bus and tesselctl info give, in the user's language.
void CRulesDlg::ShowWatcher() {
    // Without a status function a default WatcherStatus stands in, so the line is still filled.
    const WatcherStatus status = services_.watcherStatus ? services_.watcherStatus() : WatcherStatus{};
    const QString note = Qs(WatcherNote(status, *services_.texts));
    QString line;
    if (status.Working()) {
        // A working watcher is named, with the note on a second line if there is one. Otherwise
        // the note becomes part of the sentence saying that none works, or a plain text is used
        // when there is no note.
        line = Qs(FormatWithString(Text("RULES_DLG_WATCHER"), status.name));
        if (!note.isEmpty()) line += QLatin1Char('\n') + note;
    } else {
        line = note.isEmpty() ? Qs(Text("RULES_DLG_NONE"))
                              : Qs(FormatWithString(Text("RULES_DLG_NO_WATCHER"), note.toStdString()));
    }
    watcherLine_->setText(line);
}

void CRulesDlg::ShowMessages() {
    QStringList lines = storedProblems_;
    // The refusal of the latest edit goes below the collected load problems. It is kept apart from
    // them because Done replaces or clears it with each edit.
    if (!refusal_.isEmpty()) lines.append(refusal_);
    messages_->setText(lines.join(QLatin1Char('\n')));
    messages_->setVisible(!lines.isEmpty());
}

QString CRulesDlg::WatcherLineText() const { return watcherLine_->text(); }

QString CRulesDlg::MessagesText() const { return messages_->text(); }

int CRulesDlg::SelectedNumber() const {
    const int row = table_->currentRow();
    // Counts from 1, as the store functions expect: row 0 gives 1. The result 0 means that no row
    // is selected, and callers must test for it before editing.
    return row >= 0 && row < table_->rowCount() ? row + 1 : 0;
}

void CRulesDlg::Add() { OpenEditor(0); }

void CRulesDlg::EditSelected() {
    if (const int number = SelectedNumber(); number > 0) OpenEditor(number);
}

// number 0: a new rule.
void CRulesDlg::OpenEditor(int number) {
    // One editor at a time: replacing editor_ would destroy the open one along with what was typed
    // into it.
    if (editor_) return;
    ProfileRule start;
    if (number > 0) {
        // The rule is read from the store again and not from the cells, so the fields start from
        // what is stored now. If the store has fewer rules than the table shows, the number can
        // lie past the end, and nothing opens.
        const ProfileRules rules = LoadRules(*services_.store).rules;
        if (static_cast<std::size_t>(number) > rules.rules.size()) return;
        start = rules.rules[static_cast<std::size_t>(number - 1)];
    }
    std::vector<WindowIdentity> windows =
        services_.openWindows ? services_.openWindows() : std::vector<WindowIdentity>{};
    editor_ = std::make_unique<CRuleEditorDlg>(
        start, std::move(windows), [this](std::string_view key) { return Text(key); }, services_.paths, this);
    // Set before Prepare, which may already report a picture through it.
    editor_->reportSkinFailure = services_.reportSkinFailure;
    if (const std::string failure = editor_->Prepare(); !failure.empty()) {
        editor_.reset();
        if (services_.reportSkinFailure) services_.reportSkinFailure(failure);
        return;
    }
    editor_->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the outcome arrives through finished. The rule number is captured
    // now, and the editor's modality keeps the user from changing the table under it meanwhile.
    connect(editor_.get(), &QDialog::finished, this, [this, number](int result) { OnEditorDone(number, result); });
    editor_->open();
}

void CRulesDlg::OnEditorDone(int number, int result) {
    // Read first, while editor_ still points to the dialog. The pointer is then given up before
    // the store is edited, so a new editor can be opened from there on.
    const ProfileRule rule = editor_->Rule();
    // The editor goes once its signal has been handled.
    editor_.release()->deleteLater();
    if (result != QDialog::Accepted) return;
    if (number == 0) {
        // The row count is taken before Done reloads the table: with 3 rows it is 3, the index of
        // the fourth row shown once the rule is added.
        Done(AddStoredRule(*services_.store, rule), 0, table_->rowCount());
    } else {
        Done(ReplaceStoredRule(*services_.store, number, rule), number, number - 1);
    }
}

void CRulesDlg::RemoveSelected() {
    const int number = SelectedNumber();
    if (number == 0) return;
    // Selects the rule that moves up into the gap, or the new last one. Of 3 rules, removing
    // number 1 selects row 0, removing number 3 selects min(2, 1) = row 1, and removing the only
    // rule gives -1, which Done ignores.
    Done(RemoveStoredRule(*services_.store, number), number, std::min(number - 1, table_->rowCount() - 2));
}

void CRulesDlg::MoveSelected(int offset) {
    const int number = SelectedNumber();
    if (number == 0) return;
    const int to = number + offset;
    // The first rule cannot go up nor the last one down; such a click does nothing and leaves the
    // messages as they are. Moving number 2 down gives to = 3, which is row 2.
    if (to < 1 || to > table_->rowCount()) return;
    Done(MoveStoredRule(*services_.store, number, offset), number, to - 1);
}

void CRulesDlg::OnFallbackChosen(int index) {
    // Ignores the changes ShowRules makes itself, and the index -1 of a box without a current row.
    if (showing_ || index < 0) return;
    // The "stay" row shifts the others by one, so the row index is already the profile number
    // counted from 1: row 2 is stored as "2" and comes back from the load as profile 1.
    const std::string fallback = index == kStayRow ? std::string("stay") : std::to_string(index);
    Done(SetStoredFallback(*services_.store, fallback), 0, table_->currentRow());
}

// select: the row selected afterwards when the edit worked.
void CRulesDlg::Done(const RuleEditResult& result, int number, int select) {
    // A save that failed part-way may still have changed the stored rules: the program reads them again then too.
    if ((result.Ok() || result.error == RuleEditError::NotSaved) && services_.rulesChanged) services_.rulesChanged();
    // Set before Reload, whose ShowMessages displays it; a successful edit clears the refusal of
    // an earlier one.
    refusal_ = result.Ok() ? QString() : TextOf(*services_.texts, RuleEditText(result, number));
    Reload();
    // Only after Reload does the table have its new row count. After a refusal the selection that
    // ShowRules restored is kept.
    if (result.Ok() && select >= 0 && select < table_->rowCount()) table_->selectRow(select);
}

void CRulesDlg::OnSkinPictureFailed(const std::string& error) {
    if (services_.reportSkinFailure) {
        services_.reportSkinFailure(error);
    } else {
        CBaseDialog::OnSkinPictureFailed(error);
    }
}

void CRulesDlg::reject() {
    ReleaseSkin();
    CBaseDialog::reject();
}

void CRulesDlg::accept() {
    // The Close button ends here through OnCommand. As in reject, the skin is released first, and
    // the next Open applies it again.
    ReleaseSkin();
    CBaseDialog::accept();
}

std::string CRulesDlg::Text(std::string_view key) const { return services_.texts->Text(key); }

}  // namespace tessel
