#include "ui/editors/editor_look.h"

#include "ui/framework/png_button.h"

namespace tessel {

namespace {

// Statics and check boxes: text colour 0xE4E4E4 (red, green and blue 228) on the skin.
const QString kPlainStyle = QStringLiteral("color: #e4e4e4; background: transparent;");
// Check boxes draw their box in the skin's colours, so an unchecked box shows on the dark page too: a keycap
// fill with a lighter edge, filled with the checked blue when checked.
const QString kCheckBoxStyle = QStringLiteral(
    "QCheckBox { color: #e4e4e4; background: transparent; }"
    "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #7f7f7f; border-radius: 3px;"
    " background: #1d2025; }"
    "QCheckBox::indicator:hover { border-color: #ff8200; }"
    "QCheckBox::indicator:checked { background: #0064ff; border-color: #0064ff; }"
    "QCheckBox::indicator:disabled { border-color: #3a3f47; }");
// Button captions: white normal, orange hover, amber pressed, grey disabled, blue checked (0x00BBGGRR).
constexpr ColourRef kTextNormal = 0xFFFFFF;
constexpr ColourRef kTextHover = 0x0082FF;
constexpr ColourRef kTextPressed = 0x049BFF;
constexpr ColourRef kTextDisabled = 0x7F7F7F;
constexpr ColourRef kTextChecked = 0xFF6400;
constexpr int kTextFontSize = 10;
constexpr const char* kTextFont = "Arial Unicode MS";

}  // namespace

std::unique_ptr<QLabel> MakeLabel(QWidget& parent) {
    auto label = std::make_unique<QLabel>(&parent);
    label->setStyleSheet(kPlainStyle);
    label->setWordWrap(true);
    label->setFont(QFont(QString::fromLatin1(kTextFont)));
    return label;
}

std::unique_ptr<QCheckBox> MakeCheckBox(QWidget& parent) {
    auto box = std::make_unique<QCheckBox>(&parent);
    box->setStyleSheet(kCheckBoxStyle);
    return box;
}

void StyleButtonText(CPngButton& button) {
    button.SetTextStyle(true, kTextFontSize, QString::fromLatin1(kTextFont), kTextNormal, kTextHover, kTextPressed,
                        kTextDisabled, kTextChecked);
}

}  // namespace tessel
