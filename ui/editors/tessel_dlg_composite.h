// The key editor: one skinned dialog through which the user changes what a key or G key does, with four
// pages: another key or a mouse action, a macro, a media function or a device function. Its Apply writes the
// key's record of the active profile and the macro list into the working configuration; the keyboard learns
// of it with the main window's Apply.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/key_capture.h"
#include "config/key_edit_apply.h"
#include "ui/editors/composite_services.h"
#include "ui/editors/key_event_source.h"
#include "ui/editors/macro_page.h"
#include "ui/framework/base_dialog.h"
#include "ui/framework/png_button.h"
#include "ui/framework/skin_placement.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tessel {

class CTessel_DlgComposite : public CBaseDialog {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdApply = 1015;
    static constexpr int kIdPageKey = 1028;
    static constexpr int kIdPageMacro = 1029;
    static constexpr int kIdPageMedia = 1030;
    static constexpr int kIdPageFunction = 1031;
    static constexpr int kIdClear = 1032;
    static constexpr int kIdMask = 1033;
    static constexpr int kIdTitle = 1131;
    static constexpr int kIdOnScreenKeyboard = 1132;
    static constexpr int kIdKeyEdit = 1127;
    static constexpr int kIdKeyboardMode = 1185;
    static constexpr int kIdMouseMode = 1186;
    static constexpr int kIdMouseList = 1187;
    static constexpr int kIdMediaList = 1128;
    static constexpr int kIdFunctionList = 1129;
    // The G-key button that opens the editor for macros only.
    static constexpr int kMacroOnlyButton = 1143;

    enum class Page { Key, Macro, Media, Function };

    explicit CTessel_DlgComposite(CompositeEditorServices services, QWidget* parent = nullptr);
    ~CTessel_DlgComposite() override;

    // The main window's key click: prepares the editor for the record and runs it modally. False, after
    // reporting the failure, when the skin cannot be used.
    bool OpenForKey(int controlId, uint16_t recordIndex, bool macroOnly);
    // Everything OpenForKey does before the dialog runs: skin, pictures (first opening only), controls, the
    // record read, the page of its kind, placement and captions. Returns an empty text, or the skin failure.
    std::string Prepare(int controlId, uint16_t recordIndex, bool macroOnly);
    bool IsOpen() const { return open_; }
    // The exit sequence and the keyboard leaving: the editor closes as Cancel does. It never refuses.
    bool AskToClose();

    // What Apply did.
    enum class ApplyResult {
        Written,        // the record and the macro list are in the working configuration
        NotWritten,     // nothing written, and the user told why (the configuration or active profile is unknown)
        NoMacroChosen,  // nothing written: the key is to play a macro but none is chosen (the user is told)
    };

    void OnCommand(int command);
    // Writes the edited record and the macro list into the working configuration (OK does it too, and then
    // closes the editor unless no macro was chosen, so that the user can choose one).
    ApplyResult Apply();
    // The relabel message: every caption and tooltip in the language of the index.
    void OnLanguageMessage(uint32_t tag, int languageIndex);
    // The key editor's own key handling: capture on the single-key page, recording on the macro page.
    bool OnKeyMessage(const KeyMessage& message);

    // ---- State, for the main window and the tests ----
    Page ShownPage() const { return page_; }
    uint16_t CurrentKind() const { return state_.kind; }
    uint16_t CapturedKey() const { return state_.capturedKey; }
    bool KeyboardMode() const { return state_.keyboardMode; }
    bool Changed() const { return changed_; }
    bool MacroOnly() const { return macroOnly_; }
    MacroPage& Macros() { return *macroPage_; }
    KeyEventSource& KeyEvents() { return *keyEvents_; }
    CPngButton& Button(int controlId);
    QLineEdit& KeyEdit() { return *keyEdit_; }
    QComboBox& MouseList() { return *mouseList_; }
    QComboBox& MediaList() { return *mediaList_; }
    QComboBox& FunctionList() { return *functionList_; }
    QCheckBox& KeyboardModeBox() { return *kbBox_; }
    QCheckBox& MouseModeBox() { return *mouBox_; }
    bool OnScreenKeyboardAvailable() const { return !onScreenKeyboard_.isEmpty(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void OnSkinPictureFailed(const std::string& error) override;
    void reject() override;
    void accept() override;

private:
    void CreateControls();
    void LoadPageFaces();
    void PlaceControls();
    void FillLists();
    void ReadRecord();
    void ApplyMacroOnlyLook();
    void PlaceOnScreen();
    void Relabel(const TextSource& texts);
    void ShowPage(Page page, bool initial);
    void ShowSingleKeyPage(bool initial);
    void SetPageVisibility();
    void UseFacesOf(Page page);
    void SetKeyboardMode(bool keyboard);
    void OnPageButton(Page page);
    void OnClear();
    void OnOnScreenKeyboard();
    void OnRecordClicked();
    void Capture(uint16_t code);
    void SetChanged(bool changed);
    // Shows the text of textKey in a message box.
    void Say(std::string_view textKey);
    void Close();
    int ActiveProfile() const;

    CompositeEditorServices services_;
    // Page pictures: key, macro, macro while recording (loaded, not shown), media, function; each normal, over,
    // down, disabled.
    static constexpr int kPictureSets = 5;
    static constexpr int kFacesPerSet = 4;
    QImage faces_[kPictureSets][kFacesPerSet];
    bool facesLoaded_ = false;
    bool open_ = false;
    int buttonId_ = 0;
    bool macroOnly_ = false;
    bool firstMacroVisit_ = true;
    bool changed_ = false;
    Page page_ = Page::Key;
    KeyEditState state_;
    KeyCapture capture_;
    std::unique_ptr<CPngButton> okButton_, cancelButton_, applyButton_, keyPageButton_, macroPageButton_,
        mediaPageButton_, functionPageButton_, clearButton_, oskButton_, maskButton_, titleButton_;
    std::unique_ptr<QLabel> heading_, keyHint_, mediaHint_, functionHint_, kbLabel_, mouLabel_;
    std::unique_ptr<QLineEdit> keyEdit_;
    std::unique_ptr<QCheckBox> kbBox_, mouBox_;
    std::unique_ptr<QComboBox> mouseList_, mediaList_, functionList_;
    MacroPage* macroPage_ = nullptr;       // child of the dialog
    KeyEventSource* keyEvents_ = nullptr;  // child of the dialog
    QString onScreenKeyboard_;             // the program found at opening, empty when none
};

}  // namespace tessel
