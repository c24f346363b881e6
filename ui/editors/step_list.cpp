/*
 * Shows a macro's steps in a table and edits them in place. steps_ holds the data and the table
 * mirrors it row for row, so each change goes to both and then emits Changed; Show, which loads
 * another macro, emits nothing. At most one cell editor is open at a time, and it remembers its
 * row by number. Operations that shift rows therefore close it first.
 */
#include "ui/editors/step_list.h"

#include <QComboBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include "config/key_codes.h"
#include "config/macro_editing.h"
#include "ui/framework/field_look.h"
#include "ui/framework/qt_strings.h"

namespace tessel {

namespace {

// The action column's texts: a press, and a release (indented so the two read apart at a glance).
const QString kPressText = QStringLiteral("\u2193");
const QString kReleaseText = QStringLiteral("  \u2191");
// The key and action columns are drawn in the system's grey text colour.
const QColor kGreyText(0x80, 0x80, 0x80);
// Column widths in pixels: key, action, delay.
constexpr int kColumnWidths[StepList::kColumnCount] = {150, 80, 100};
// Entries the key pick list shows at once.
constexpr int kVisiblePickListEntries = 16;
// Digits a typed delay may have (40 000 ms and a little more, so that too long a delay can be typed and refused).
constexpr int kDelayDigits = 6;

QTableWidgetItem* MakeCell(const QString& text, bool grey) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (grey) item->setForeground(kGreyText);
    return item;
}

}  // namespace

StepList::StepList(QWidget& parent, const TextSource& texts, UserPrompt& prompt)
    : QObject(&parent),
      texts_(texts),
      prompt_(prompt),
      table_(std::make_unique<QTableWidget>(0, kColumnCount, &parent)) {
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own cell editing stays off; BeginEdit puts the editors in, so edits reach steps_ and
    // not just the cell text.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < kColumnCount; ++column) table_->setColumnWidth(column, kColumnWidths[column]);
    table_->horizontalHeader()->setStretchLastSection(true);
    // The skin's list colours; the cells' editors, children of the table, take its field colours.
    table_->setStyleSheet(QString::fromLatin1(kListStyleSheet) + QString::fromLatin1(kFieldStyleSheet));
    connect(table_.get(), &QTableWidget::cellClicked, this, &StepList::OnCellClicked);
}

// Closes the editor while the table still exists and cuts its signals to this object.
StepList::~StepList() { CloseEditor(); }

void StepList::SetHeaders(const QString& key, const QString& action, const QString& delay) {
    table_->setHorizontalHeaderLabels({key, action, delay});
}

void StepList::Show(const std::vector<MacroStep>& steps) {
    CloseEditor();
    steps_ = steps;
    // Dropping to zero rows first discards the old cells and any selection before the new rows are
    // made.
    table_->setRowCount(0);
    table_->setRowCount(Count());
    for (int row = 0; row < Count(); ++row) FillRow(row);
    clickedSelectedRow_ = -1;
}

void StepList::FillRow(int row) {
    const MacroStep& step = steps_[static_cast<std::size_t>(row)];
    // The table owns its items and deletes the one replaced, so a row can be refilled at any time.
    table_->setItem(row, kColumnKey, MakeCell(Qs(KeyDisplayName(step.keyCode, texts_)), true));
    table_->setItem(row, kColumnAction, MakeCell(step.action == kActionRelease ? kReleaseText : kPressText, true));
    table_->setItem(row, kColumnDelay, MakeCell(QString::number(step.delay), false));
}

int StepList::SelectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    if (ranges.isEmpty()) return -1;
    const int row = ranges.front().topRow();
    return row < Count() ? row : -1;
}

void StepList::Select(int row) {
    if (row < 0 || row >= Count()) {
        table_->clearSelection();
        clickedSelectedRow_ = -1;
        return;
    }
    table_->selectRow(row);
    table_->scrollToItem(table_->item(row, kColumnKey));
    // A row selected by code counts as already clicked, so the next click on it opens an editor.
    clickedSelectedRow_ = row;
}

void StepList::RemoveSelected() {
    const int row = SelectedRow();
    if (row < 0) return;
    CloseEditor();
    steps_.erase(steps_.begin() + row);
    table_->removeRow(row);
    // The step that moved up into the gap is selected, or the new last one: removing row 4 of five
    // selects row 3. Removing the only step gives -1, which clears the selection.
    Select(std::min(row, Count() - 1));
    emit Changed();
}

void StepList::RemoveAll() {
    if (steps_.empty()) return;
    Show({});
    emit Changed();
}

void StepList::MoveSelected(Move move) {
    const int from = SelectedRow();
    if (from < 0) return;
    int to = from;
    switch (move) {
        case Move::Top: to = 0; break;
        case Move::Up: to = from - 1; break;
        case Move::Down: to = from + 1; break;
        case Move::Bottom: to = Count() - 1; break;
    }
    // Up on the first row asks for -1 and Down on the last asks for Count(). The answer is the row
    // where the step ended, and an unchanged row means there is nothing to redraw or report.
    const int moved = MoveStep(steps_, from, to);
    if (moved == from) return;
    CloseEditor();
    // Every step between the two places has shifted by one, so a move from row 5 to row 2 redraws
    // rows 2 to 5.
    for (int row = std::min(from, moved); row <= std::max(from, moved); ++row) FillRow(row);
    Select(moved);
    emit Changed();
}

bool StepList::InsertRecorded(const RecordedStep& step) {
    const int row = InsertRecordedStep(steps_, SelectedRow(), step);
    // A negative row means that nothing was inserted, so the table must not grow either.
    if (row < 0) return false;
    CloseEditor();
    table_->insertRow(row);
    // The new row, and the row before it whose delay changed.
    for (int r = std::max(0, row - 1); r <= row; ++r) FillRow(r);
    // The new step becomes the selection, which is the point the next recorded step is inserted
    // from.
    Select(row);
    emit Changed();
    return true;
}

// ---- In-place editing ----

void StepList::OnCellClicked(int row, int column) {
    // Only a click on a row that was already selected edits it; the first click selects.
    const bool wasSelected = row == clickedSelectedRow_;
    clickedSelectedRow_ = row;
    if (wasSelected) BeginEdit(row, column);
}

void StepList::BeginEdit(int row, int column) {
    if (row < 0 || row >= Count()) return;
    CloseEditor();
    QWidget* editor = nullptr;
    switch (column) {
        case kColumnKey: editor = MakeKeyEditor(row); break;
        case kColumnAction: editor = MakeActionEditor(row); break;
        case kColumnDelay: editor = MakeDelayEditor(row); break;
        default: prompt_.ShowMessage(texts_.Text("MACRO_ACTION_ERR_MODIFY")); return;
    }
    // Sent before the editor is in place, so a listener can stop a recording before the cell takes
    // the keyboard.
    emit EditStarted();
    editor_ = editor;
    editorRow_ = row;
    editorColumn_ = column;
    table_->setCellWidget(row, column, editor);
    editor->setFocus();
    // A pick list opens at once, as a drop-down does when its cell is clicked.
    if (auto* box = qobject_cast<QComboBox*>(editor); box != nullptr && table_->isVisible())
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible()) box->showPopup();
        });
}

QWidget* StepList::MakeKeyEditor(int row) {
    auto* box = new QComboBox();
    // A scrolling list of a few entries rather than one as tall as the screen.
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    box->setMaxVisibleItems(kVisiblePickListEntries);
    for (uint16_t choice = 0; choice < kPickListSize; ++choice) box->addItem(Qs(ChoiceName(choice, texts_)));
    const uint16_t current = ChoiceIndexOf(steps_[static_cast<std::size_t>(row)].keyCode);
    // A key code without an entry in the pick list leaves the box with nothing selected.
    box->setCurrentIndex(current < kPickListSize ? current : -1);
    connect(box, &QComboBox::activated, this, [this, row](int choice) {
        ChooseKey(row, choice);
        CloseEditor();
    });
    return box;
}

QWidget* StepList::MakeActionEditor(int row) {
    auto* box = new QComboBox();
    // The chosen index is passed on as the action value, so this order must agree with
    // kActionPress and kActionRelease.
    box->addItems({kPressText, kReleaseText});
    box->setCurrentIndex(steps_[static_cast<std::size_t>(row)].action == kActionRelease ? 1 : 0);
    connect(box, &QComboBox::activated, this, [this, row](int action) {
        ChooseAction(row, action);
        CloseEditor();
    });
    return box;
}

QWidget* StepList::MakeDelayEditor(int row) {
    auto* edit = new QLineEdit(QString::number(steps_[static_cast<std::size_t>(row)].delay));
    edit->setMaxLength(kDelayDigits);
    edit->setValidator(new QIntValidator(0, 999999, edit));
    edit->selectAll();
    connect(edit, &QLineEdit::editingFinished, this, [this] { EndEdit(); });
    return edit;
}

void StepList::EndEdit() {
    if (editor_ == nullptr) return;
    if (editorColumn_ == kColumnDelay) {
        // Text and row are read before CloseEditor, which resets the row and gives up the editor.
        // The editor is closed before TypeDelay because the message shown there takes the focus,
        // which could otherwise finish the same edit twice.
        const auto* edit = qobject_cast<QLineEdit*>(editor_.data());
        const QString text = edit != nullptr ? edit->text() : QString();
        const int row = editorRow_;
        CloseEditor();
        TypeDelay(row, text);
        return;
    }
    CloseEditor();
}

void StepList::CloseEditor() {
    if (editor_ == nullptr) return;
    QWidget* editor = editor_.data();
    // Cleared first, so a nested call returns at once. The signals are cut before the widget
    // leaves the cell, since losing focus can emit editingFinished. Deletion is deferred because
    // this may run inside one of the editor's own signals.
    editor_ = nullptr;
    editor->disconnect(this);
    if (editorRow_ >= 0 && editorRow_ < table_->rowCount()) table_->removeCellWidget(editorRow_, editorColumn_);
    editor->deleteLater();
    editorRow_ = editorColumn_ = -1;
}

void StepList::ChooseKey(int row, int choice) {
    if (row < 0 || row >= Count() || choice < 0 || choice >= static_cast<int>(kPickListSize)) return;
    MacroStep& step = steps_[static_cast<std::size_t>(row)];
    const uint16_t code = KeyCodeOfChoice(static_cast<uint16_t>(choice));
    // Comparing the entry alone is not enough: a different code that falls under the same entry is
    // still replaced by the entry's own code.
    if (ChoiceIndexOf(step.keyCode) == choice && step.keyCode == code) return;
    step.keyCode = code;
    FillRow(row);
    emit Changed();
}

void StepList::ChooseAction(int row, int action) {
    if (row < 0 || row >= Count() || (action != kActionPress && action != kActionRelease)) return;
    MacroStep& step = steps_[static_cast<std::size_t>(row)];
    if (step.action == action) return;
    step.action = static_cast<uint16_t>(action);
    FillRow(row);
    emit Changed();
}

void StepList::TypeDelay(int row, const QString& text) {
    if (row < 0 || row >= Count()) return;
    const TypedDelay typed = DelayFromTyped(ParseTypedNumber(text.toStdString()));
    // The message does not end the edit: the delay returned by DelayFromTyped is stored and the
    // row redrawn either way.
    if (typed.tooLong) prompt_.ShowMessage(DelayTooLongMessage(texts_));
    steps_[static_cast<std::size_t>(row)].delay = typed.delay;
    FillRow(row);
    emit Changed();
}

}  // namespace tessel
