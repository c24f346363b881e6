// The rule editor, placed from its layout file RuleEditor.ini.
#include "ui/main/rule_editor_dlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <utility>

#include "config/text_format.h"
#include "ui/editors/editor_look.h"
#include "ui/framework/field_look.h"
#include "ui/framework/skin_placement.h"
#include "ui/framework/qt_strings.h"

namespace tessel {

namespace {

constexpr const char* kRuleEditorLayoutName = "RuleEditor.ini";
// The state pictures, relative to the program folder.
constexpr DialogFacePictures kRuleEditorPictures{"Skins/ruleedit_normal.jpg", "Skins/ruleedit_over.jpg",
                                                  "Skins/ruleedit_down.jpg", "Skins/ruleedit_disable.jpg"};
// Control ids of the image buttons.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// One row of the pick list: application id, title and program, the parts a window has.
QString PickRow(const WindowIdentity& window) {
    // Class "kate", title "notes.txt" and program "kate" give "kate — notes.txt (kate)"; an empty
    // title or program is left out together with its dash or brackets.
    QString row = Qs(WindowAppId(window));
    if (!window.title.empty()) row += QStringLiteral(" \u2014 ") + Qs(window.title);
    if (!window.executable.empty()) row += QStringLiteral(" (") + Qs(window.executable) + QLatin1Char(')');
    return row;
}

std::unique_ptr<QLabel> MakeCaption(QWidget& parent, const std::string& text) {
    std::unique_ptr<QLabel> label = MakeLabel(parent);
    label->setText(Qs(text));
    return label;
}

}  // namespace

std::string WindowAppId(const WindowIdentity& window) {
    // Empty when the window reports neither; PickWindow then empties the application field.
    return window.appClass.empty() ? window.appInstance : window.appClass;
}

CRuleEditorDlg::CRuleEditorDlg(const ProfileRule& start, std::vector<WindowIdentity> windows, TextLookup text,
                               const FixedPaths& paths, QWidget* parent)
    : CBaseDialog(parent, (paths.skinDir / kRuleEditorLayoutName).string(), paths.skinDir.string()),
      windows_(std::move(windows)),
      programDir_(paths.programDir.string()) {
    // The texts are looked up here once and text is not kept, so an open editor stays in the
    // language it was built with. Positions and button pictures come later, in Prepare.
    setWindowTitle(Qs(text("RULES_DLG_EDITOR_TITLE")));
    caption_ = MakeCaption(*this, text("RULES_DLG_EDITOR_TITLE"));
    pickLabel_ = MakeCaption(*this, text("RULES_DLG_OPEN_WINDOWS"));
    appLabel_ = MakeCaption(*this, text("RULES_DLG_COL_APP"));
    executableLabel_ = MakeCaption(*this, text("RULES_DLG_COL_EXE"));
    titleLabel_ = MakeCaption(*this, text("RULES_DLG_COL_TITLE"));
    profileLabel_ = MakeCaption(*this, text("RULES_DLG_COL_PROFILE"));

    pickList_ = std::make_unique<QComboBox>(this);
    // Row 0 is a prompt and not a window, so the window at index i stands in row i + 1. With no
    // windows the row says so and the list is disabled.
    pickList_->addItem(Qs(text(windows_.empty() ? "RULES_DLG_NO_WINDOWS" : "RULES_DLG_PICK")));
    for (const WindowIdentity& window : windows_) pickList_->addItem(PickRow(window));
    pickList_->setEnabled(!windows_.empty());
    app_ = std::make_unique<QLineEdit>(Qs(start.app), this);
    executable_ = std::make_unique<QLineEdit>(Qs(start.executable), this);
    title_ = std::make_unique<QLineEdit>(Qs(start.titleContains), this);
    // Set after the starting texts are in, so the limit also cuts a starting value that is too
    // long.
    for (QLineEdit* field : {app_.get(), executable_.get(), title_.get()})
        field->setMaxLength(static_cast<int>(kMaxRuleFieldLength));
    profile_ = std::make_unique<QComboBox>(this);
    // Rows are labelled from 1 while the rule counts from 0: the row for profile 1 has index 0.
    // Rule can therefore take currentIndex() as the profile unchanged.
    for (int profile = 1; profile <= kRuleProfileCount; ++profile)
        profile_->addItem(Qs(FormatWithInteger(text("RULES_DLG_PROFILE"), profile)));
    // A starting profile outside the known range shows the first profile; index -1 would leave the
    // box without a choice, and Rule would return -1.
    profile_->setCurrentIndex(start.profile >= 0 && start.profile < kRuleProfileCount ? start.profile : 0);
    for (QWidget* field :
         std::initializer_list<QWidget*>{pickList_.get(), app_.get(), executable_.get(), title_.get(), profile_.get()})
        field->setStyleSheet(QString::fromLatin1(kFieldStyleSheet));

    ok_ = std::make_unique<CPngButton>(this, kIdOk);
    cancel_ = std::make_unique<CPngButton>(this, kIdCancel);
    for (auto [button, key] : {std::pair{ok_.get(), "RULES_DLG_OK"}, std::pair{cancel_.get(), "RULES_DLG_CANCEL"}}) {
        StyleButtonText(*button);
        button->setText(Qs(text(key)));
    }
    connect(ok_.get(), &QAbstractButton::clicked, this, &CRuleEditorDlg::accept);
    connect(cancel_.get(), &QAbstractButton::clicked, this, &CRuleEditorDlg::reject);
    // activated is emitted for the user's choice only, so the setCurrentIndex call in PickWindow
    // does not come back here. Choosing the prompt passes -1, which PickWindow ignores.
    connect(pickList_.get(), &QComboBox::activated, this, [this](int row) { PickWindow(row - 1); });
}

CRuleEditorDlg::~CRuleEditorDlg() = default;

std::string CRuleEditorDlg::Prepare() {
    // A skin that cannot be applied ends the preparation before anything is placed. A state
    // picture that fails is passed to OnSkinPictureFailed instead, and placement goes on.
    if (std::string failure = ApplySkin(); !failure.empty()) return failure;
    faces_.LoadOnce(kRuleEditorPictures, programDir_, size(),
                    [this](const std::string& error) { OnSkinPictureFailed(error); });
    // Comes after LoadOnce because PlaceControls hands the loaded faces to the two image buttons.
    PlaceControls();
    return {};
}

void CRuleEditorDlg::PlaceControls() {
    const std::string& file = LayoutFile();
    const FaceSet faces = faces_.Faces();
    PlaceImageButton(*ok_, file, kSkinButtonSection, "CONTROL_OK", faces);
    PlaceImageButton(*cancel_, file, kSkinButtonSection, "CONTROL_CANCEL", faces);
    PlaceControl(*caption_, file, kSkinButtonSection, "CONTROL_TITLE");
    PlaceControl(*pickLabel_, file, kSkinButtonSection, "PICK_LABEL");
    PlaceControl(*pickList_, file, kSkinButtonSection, "PICK_LIST");
    PlaceControl(*appLabel_, file, kSkinButtonSection, "APP_LABEL");
    PlaceControl(*app_, file, kSkinButtonSection, "APP_FIELD");
    PlaceControl(*executableLabel_, file, kSkinButtonSection, "EXE_LABEL");
    PlaceControl(*executable_, file, kSkinButtonSection, "EXE_FIELD");
    PlaceControl(*titleLabel_, file, kSkinButtonSection, "TITLE_LABEL");
    PlaceControl(*title_, file, kSkinButtonSection, "TITLE_FIELD");
    PlaceControl(*profileLabel_, file, kSkinButtonSection, "PROFILE_LABEL");
    PlaceControl(*profile_, file, kSkinButtonSection, "PROFILE_BOX");
}

ProfileRule CRuleEditorDlg::Rule() const {
    // Blanks around the application id and program are dropped, so " kate " becomes "kate". The
    // title part is kept as typed, because a blank at its edge can be a wanted part of the text to
    // find.
    return {app_->text().trimmed().toStdString(), executable_->text().trimmed().toStdString(),
            title_->text().toStdString(), profile_->currentIndex()};
}

void CRuleEditorDlg::PickWindow(int index) {
    // The sign is tested first: cast to size_t, -1 would become a huge number, and the negative
    // case would rest on that conversion.
    if (index < 0 || static_cast<std::size_t>(index) >= windows_.size()) return;
    const WindowIdentity& window = windows_[static_cast<std::size_t>(index)];
    app_->setText(Qs(WindowAppId(window)));
    executable_->setText(Qs(window.executable));
    // Keeps the list in step when PickWindow is called from code: index 2 selects row 3, past the
    // prompt. After a user's choice the row is already current.
    pickList_->setCurrentIndex(index + 1);
}

void CRuleEditorDlg::OnSkinPictureFailed(const std::string& error) {
    // The reporter is a public member set after construction, so it has to be assigned before
    // Prepare for the failures found there to reach it. Without one the base class deals with the
    // error.
    if (reportSkinFailure) {
        reportSkinFailure(error);
    } else {
        CBaseDialog::OnSkinPictureFailed(error);
    }
}

void CRuleEditorDlg::reject() {
    // The pictures are let go before the base class ends the dialog, so showing the editor again
    // would need a new Prepare.
    ReleaseSkin();
    CBaseDialog::reject();
}

void CRuleEditorDlg::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key and Key_Enter the one on the number pad. Both end here without
    // reaching the base class; other keys, Escape among them, go on to it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

}  // namespace tessel
