// The About box: a plain modeless dialog with the program's description, its copyright line, two links and
// an OK button, labelled from the language file.
#pragma once

#include <QDialog>
#include <functional>

#include "base/text_source.h"
#include "ui/framework/web_links.h"

class QLabel;
class QPushButton;

namespace tessel {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // Static texts and button carry the ids of the dialog's controls.
    static constexpr int kIdDescription = 1206;
    static constexpr int kIdCopyright = 1205;
    static constexpr int kIdOk = 1;

    // lookup gives the text of a key in the language of the given index.
    using LangLookup = std::function<std::string(std::string_view key, int languageIndex)>;

    // links: the web site and support page the box shows (an empty one is left out).
    CAboutDlg(QWidget* parent, LangLookup lookup, std::function<int()> languageIndex, const WebLinks& links);

    // The relabel message: with the LANG tag, every text is reloaded in the language of the index;
    // any other first parameter changes nothing.
    void OnLanguageMessage(uint32_t tag, int languageIndex);

    QString DescriptionText() const;
    QString CopyrightText() const;
    QString OkText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    LangLookup lookup_;
    std::function<int()> languageIndex_;
    QLabel* description_;
    QLabel* copyright_;
    QLabel* siteLink_;
    QLabel* supportLink_;
    QPushButton* ok_;
    bool initialised_ = false;
};

}  // namespace tessel
