#include "ui/main/rule_editor_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/text_format.h"

namespace tessel {

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

// One row of the pick list: application id, title and program, the parts a window has.
QString PickRow(const WindowIdentity& window) {
    QString row = Qs(WindowAppId(window));
    if (!window.title.empty()) row += QStringLiteral(" \u2014 ") + Qs(window.title);
    if (!window.executable.empty()) row += QStringLiteral(" (") + Qs(window.executable) + QLatin1Char(')');
    return row;
}

}  // namespace

const QString& RulesDialogStyle() {
    // Background, fields, buttons and selection in the colours of the skins' dark faces and blue marks.
    static const QString style = QStringLiteral(
        "QDialog { background: #202329; }"
        "QLabel { color: #e8e8e8; }"
        "QTableWidget, QLineEdit, QComboBox { background: #2a2e36; color: #e8e8e8; border: 1px solid #3c414b;"
        " selection-background-color: #2d5fb4; selection-color: #ffffff; }"
        "QHeaderView::section { background: #2f333b; color: #e8e8e8; border: 0; border-right: 1px solid #3c414b;"
        " padding: 3px; }"
        "QPushButton { background: #2f333b; color: #e8e8e8; border: 1px solid #3c414b; border-radius: 4px;"
        " padding: 4px 12px; }"
        "QPushButton:hover { background: #3a3f49; }"
        "QPushButton:disabled { color: #7a7f88; }"
        "QComboBox QAbstractItemView { background: #2a2e36; color: #e8e8e8; }");
    return style;
}

std::string WindowAppId(const WindowIdentity& window) {
    return window.appClass.empty() ? window.appInstance : window.appClass;
}

CRuleEditorDlg::CRuleEditorDlg(const ProfileRule& start, std::vector<WindowIdentity> windows, TextLookup text,
                               QWidget* parent)
    : QDialog(parent), windows_(std::move(windows)) {
    setWindowTitle(Qs(text("RULES_DLG_EDITOR_TITLE")));
    setStyleSheet(RulesDialogStyle());
    pickList_ = new QComboBox(this);
    pickList_->addItem(Qs(text(windows_.empty() ? "RULES_DLG_NO_WINDOWS" : "RULES_DLG_PICK")));
    for (const WindowIdentity& window : windows_) pickList_->addItem(PickRow(window));
    pickList_->setEnabled(!windows_.empty());
    app_ = new QLineEdit(Qs(start.app), this);
    executable_ = new QLineEdit(Qs(start.executable), this);
    title_ = new QLineEdit(Qs(start.titleContains), this);
    for (QLineEdit* field : {app_, executable_, title_}) field->setMaxLength(static_cast<int>(kMaxRuleFieldLength));
    profile_ = new QComboBox(this);
    for (int profile = 1; profile <= kRuleProfileCount; ++profile)
        profile_->addItem(Qs(FormatWithInteger(text("RULES_DLG_PROFILE"), profile)));
    profile_->setCurrentIndex(start.profile >= 0 && start.profile < kRuleProfileCount ? start.profile : 0);

    auto* form = new QFormLayout;
    form->addRow(Qs(text("RULES_DLG_OPEN_WINDOWS")), pickList_);
    form->addRow(Qs(text("RULES_DLG_COL_APP")), app_);
    form->addRow(Qs(text("RULES_DLG_COL_EXE")), executable_);
    form->addRow(Qs(text("RULES_DLG_COL_TITLE")), title_);
    form->addRow(Qs(text("RULES_DLG_COL_PROFILE")), profile_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Qs(text("RULES_DLG_OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Qs(text("RULES_DLG_CANCEL")));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pickList_, &QComboBox::activated, this, [this](int row) { PickWindow(row - 1); });
}

ProfileRule CRuleEditorDlg::Rule() const {
    return {app_->text().trimmed().toStdString(), executable_->text().trimmed().toStdString(),
            title_->text().toStdString(), profile_->currentIndex()};
}

void CRuleEditorDlg::PickWindow(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= windows_.size()) return;
    const WindowIdentity& window = windows_[static_cast<std::size_t>(index)];
    app_->setText(Qs(WindowAppId(window)));
    executable_->setText(Qs(window.executable));
    pickList_->setCurrentIndex(index + 1);
}

}  // namespace tessel
