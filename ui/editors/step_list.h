// The macro page's step list: one row per step (key, press or release, delay after it), edited in place: a
// click on a cell of the selected row opens a pick list of keys, a choice of press or release, or a box for the
// delay. The rows are the shown macro's steps until the page saves them into its copy.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/configuration_image.h"
#include "config/macro_recorder.h"

class QTableWidget;
class QWidget;

namespace tessel {

class StepList : public QObject {
    Q_OBJECT
public:
    static constexpr int kControlId = 1019;
    static constexpr int kColumnKey = 0;
    static constexpr int kColumnAction = 1;
    static constexpr int kColumnDelay = 2;
    static constexpr int kColumnCount = 3;

    StepList(QWidget& parent, const TextSource& texts, UserPrompt& prompt);
    ~StepList() override;

    QTableWidget& Table() { return *table_; }
    void SetHeaders(const QString& key, const QString& action, const QString& delay);

    // Replaces every row by the steps.
    void Show(const std::vector<MacroStep>& steps);
    const std::vector<MacroStep>& Steps() const { return steps_; }
    int Count() const { return static_cast<int>(steps_.size()); }
    // The selected row, or -1.
    int SelectedRow() const;
    void Select(int row);

    // The step buttons. Each change reports Changed.
    void RemoveSelected();
    void RemoveAll();
    enum class Move { Top, Up, Down, Bottom };
    void MoveSelected(Move move);
    // A recorded step, inserted by the editor's rule after the selected row; false when the list is full.
    bool InsertRecorded(const RecordedStep& step);

    // In-place editing: opens the editor of a cell of the selected row (another column tells the user it
    // cannot be edited), and ends a running edit, keeping what it holds.
    void BeginEdit(int row, int column);
    void EndEdit();
    bool Editing() const { return editor_ != nullptr; }
    // What the cell editors do when they close.
    void ChooseKey(int row, int choice);
    void ChooseAction(int row, int action);
    void TypeDelay(int row, const QString& text);

signals:
    void Changed();
    // A cell editor was opened (a running recording stops, so recorded rows do not move under the editor).
    void EditStarted();

private:
    void FillRow(int row);
    void OnCellClicked(int row, int column);
    void CloseEditor();
    QWidget* MakeKeyEditor(int row);
    QWidget* MakeActionEditor(int row);
    QWidget* MakeDelayEditor(int row);

    const TextSource& texts_;
    UserPrompt& prompt_;
    std::unique_ptr<QTableWidget> table_;
    std::vector<MacroStep> steps_;
    QPointer<QWidget> editor_;  // the open cell editor
    int editorRow_ = -1;
    int editorColumn_ = -1;
    int clickedSelectedRow_ = -1;  // the selection before the click that may open an editor
};

}  // namespace tessel
