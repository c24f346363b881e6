#include "ui/framework/about_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/framework/private_messages.h"
#include "ui/framework/web_links.h"
#include "ui/framework/qt_strings.h"

namespace tessel {

namespace {

QLabel* MakeLink(QWidget* parent, const std::string& address) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    // The address serves as both target and visible text. Escaping keeps a character such as & or
    // a quote from breaking the markup: a&b is written as a&amp;b and shown as a&b.
    label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(Qs(address).toHtmlEscaped()));
    // A child hidden explicitly stays hidden when its parent is shown, so an empty address leaves
    // no gap.
    if (address.empty()) label->hide();
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, LangLookup lookup, std::function<int()> languageIndex, const WebLinks& links)
    : QDialog(parent), lookup_(std::move(lookup)), languageIndex_(std::move(languageIndex)) {
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    description_ = new QLabel(this);
    description_->setWordWrap(true);
    copyright_ = new QLabel(this);
    siteLink_ = MakeLink(this, links.site);
    supportLink_ = MakeLink(this, links.support);
    ok_ = new QPushButton(this);
    ok_->setDefault(true);
    layout->addWidget(description_);
    layout->addWidget(copyright_);
    layout->addWidget(siteLink_);
    layout->addWidget(supportLink_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDlg::showEvent(QShowEvent* event) {
    // The box labels itself once, when it first initialises, in the current language.
    if (!initialised_) {
        initialised_ = true;
        // Runs before the base handler, so the captions are set before the dialog finishes
        // showing; index 0 stands in when no language callback was given.
        OnLanguageMessage(kTagLang, ClampLanguageIndexForSend(languageIndex_ ? languageIndex_() : 0));
    }
    QDialog::showEvent(event);
}

void CAboutDlg::OnLanguageMessage(uint32_t tag, int languageIndex) {
    if (tag != kTagLang || !lookup_) return;
    setWindowTitle(Qs(lookup_("LANG_ABOUT_TITLE", languageIndex)));
    description_->setText(Qs(lookup_("GUANYU_JIESHAO", languageIndex)));
    copyright_->setText(Qs(lookup_("GUANYU_BANQUAN", languageIndex)));
    siteLink_->update();
    supportLink_->update();
    ok_->setText(Qs(lookup_("LANG_ABOUT_OK", languageIndex)));
}

QString CAboutDlg::DescriptionText() const { return description_->text(); }
QString CAboutDlg::CopyrightText() const { return copyright_->text(); }
QString CAboutDlg::OkText() const { return ok_->text(); }

}  // namespace tessel
