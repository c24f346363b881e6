// The key editor's macro page: the list of macros (private copies of the working macros, named by typing in the
// list's edit field), the shown macro's steps with their buttons, its play count, the record-delay option and
// recording from the keyboard. Apply takes the list from here; Cancel forgets it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "config/configuration_image.h"
#include "config/macro_recorder.h"
#include "ui/editors/composite_services.h"
#include "ui/editors/step_list.h"
#include "ui/framework/skin_placement.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tessel {

class CPngButton;

class MacroPage : public QObject {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kIdMacroList = 1126;
    static constexpr int kIdNewMacro = 1017;
    static constexpr int kIdDeleteMacro = 1018;
    static constexpr int kIdRecord = 1020;
    static constexpr int kIdDeleteStep = 1021;
    static constexpr int kIdClearSteps = 1022;
    static constexpr int kIdTop = 1023;
    static constexpr int kIdUp = 1024;
    static constexpr int kIdDown = 1025;
    static constexpr int kIdBottom = 1026;
    static constexpr int kIdPlayCount = 1125;
    static constexpr int kIdRecordDelay = 1027;

    // services must outlive the page.
    MacroPage(QWidget& dialog, const CompositeEditorServices& services);
    ~MacroPage() override;

    // Places the controls from the layout file; the image buttons cut their faces from `faces`.
    void Place(const std::string& layoutFile, const FaceSet& faces);
    void SetFaces(const FaceSet& faces);
    // Captions and headers in the language `text` gives.
    void Relabel(const std::function<QString(std::string_view key)>& text);
    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }

    // Opening: the list holds a copy of every working macro (new marks cleared), nothing is shown, the play
    // count reads 1, recording is off and the record-delay option is read from the settings.
    void Load();
    // Closing: the copies and rows are forgotten.
    void Release();

    // ---- The macro list ----
    int MacroCount() const { return static_cast<int>(macros_.size()); }
    const MacroRecord& Macro(int position) const { return macros_[static_cast<std::size_t>(position)]; }
    int ShownMacro() const { return shown_; }
    // Saves the shown macro, then shows the one at position (-1: none).
    void SelectMacro(int position);
    // Shows the macro with this id, else the first one.
    void SelectMacroById(uint32_t macroId);
    void NewMacro();
    void DeleteShownMacro();
    // Typing in the list's edit field: the shown macro takes the name; with none shown (the list empty, or no
    // macro chosen yet) a new macro with that name is added and shown, unless the list is full (then said so).
    void TypeName(const QString& text);
    // The list as Apply writes it, after saving the shown macro into its copy.
    std::vector<MacroRecord> ListForApply();
    // The shown macro's steps and play count stored into its copy.
    void SaveShownMacro();

    // ---- The shown macro ----
    StepList& Steps() { return *steps_; }
    void TypePlayCount(const QString& text);
    int PlayCount() const;

    // ---- Recording ----
    bool IsRecording() const { return recorder_.IsRecording(); }
    // startTime: the time of the event that started the recording, in the key events' clock.
    void StartRecording(uint64_t startTime);
    void StopRecording();
    // A translated key event while recording; true when it was consumed.
    bool OnKeyMessage(const KeyMessage& message);
    bool RecordDelayOption() const { return recordDelay_; }
    void ToggleRecordDelay();

    // For tests and the dialog's checks.
    CPngButton& Button(int controlId);
    QComboBox& MacroList() { return *macroList_; }
    QLineEdit& PlayCountEdit() { return *playCount_; }
    QCheckBox& RecordDelayBox() { return *recordDelayBox_; }

signals:
    // Something the user changed waits for Apply.
    void Changed();
    // The record button was clicked.
    void RecordClicked();

private:
    void ShowMacro();
    void ShowRecordingLook(bool recording);
    void RefillList();
    void UpdateStepButtons();
    void OnCommand(int controlId);
    int ActiveProfile() const;

    const CompositeEditorServices& services_;
    std::vector<MacroRecord> macros_;
    int shown_ = -1;
    int newMacroCounter_ = 0;
    bool recordDelay_ = false;
    bool visible_ = false;
    bool filling_ = false;  // the page itself is changing the list or the edit boxes
    MacroRecorder recorder_;
    std::unique_ptr<QLabel> nameLabel_, playCountLabel_, recordDelayLabel_;
    std::unique_ptr<QComboBox> macroList_;
    std::unique_ptr<QLineEdit> playCount_;
    std::unique_ptr<QCheckBox> recordDelayBox_;
    std::unique_ptr<CPngButton> newButton_, deleteButton_, recordButton_, deleteStepButton_, clearButton_, topButton_,
        upButton_, downButton_, bottomButton_;
    StepList* steps_ = nullptr;  // child of the dialog
    std::function<QString(std::string_view)> text_;
    FaceSet faces_;  // the shown page's faces; the record button shows its pressed face while recording
};

}  // namespace tessel
