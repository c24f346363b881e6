#include "ui/main/configuration_notice.h"

#include <QLabel>
#include <QPushButton>

#include "ui/framework/skin_placement.h"

namespace tessel {

namespace {

// A warning on the dark title row, and a button drawn like the window's number boxes.
constexpr const char* kTextStyle = "color: #ffb020; background: transparent;";
constexpr const char* kButtonStyle =
    "QPushButton { color: #e8e8e8; background: #2a2e35; border: 1px solid #3a3f47; border-radius: 3px;"
    " padding: 1px 8px; }"
    "QPushButton:hover { border-color: #ff8200; }"
    "QPushButton:pressed { background: #23262c; }";

}  // namespace

ConfigurationNotice::ConfigurationNotice(QWidget& window)
    : text_(std::make_unique<QLabel>(&window)), readAgain_(std::make_unique<QPushButton>(&window)) {
    text_->setStyleSheet(QString::fromLatin1(kTextStyle));
    text_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    readAgain_->setStyleSheet(QString::fromLatin1(kButtonStyle));
    readAgain_->setCursor(Qt::PointingHandCursor);
    connect(readAgain_.get(), &QPushButton::clicked, this, &ConfigurationNotice::ReadAgain);
    text_->hide();
    readAgain_->hide();
}

ConfigurationNotice::~ConfigurationNotice() = default;

void ConfigurationNotice::Place(const std::string& layoutFile) {
    PlaceControl(*text_, layoutFile, kSkinButtonSection, "NOTICE_NOT_READ");
    PlaceControl(*readAgain_, layoutFile, kSkinButtonSection, "NOTICE_READ_AGAIN");
}

void ConfigurationNotice::Relabel(const QString& text, const QString& readAgain, const QString& reading) {
    notReadText_ = text;
    readingText_ = reading;
    readAgain_->setText(readAgain);
    Update();
}

void ConfigurationNotice::Show(ConfigurationSource source) {
    shown_ = source == ConfigurationSource::Fallback;
    Update();
}

void ConfigurationNotice::ShowReading(bool reading) {
    reading_ = reading;
    Update();
}

// While the keyboard is read, that is all the notice says: whether it can be read is not known yet.
void ConfigurationNotice::Update() {
    text_->setText(reading_ ? readingText_ : notReadText_);
    text_->setVisible(reading_ || shown_);
    readAgain_->setVisible(!reading_ && shown_);
}

}  // namespace tessel
