/*
 * Shows a colour as the button's icon and lets the user replace it from a pop-up grid or a colour
 * dialog. Both routes end in Choose, which stores the colour through SetColour and then emits
 * ColourChosen, while the setters called by the program only redraw. The dialog is a replaceable
 * function that starts as AskDesktop.
 */
#include "ui/framework/colour_button.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <array>

namespace tessel {

namespace {

// Four rows of ten: greys, full colours, light tints and dark shades, as 0x00BBGGRR.
constexpr std::array<ColourRef, 40> kPalette = {
    0x000000, 0x333333, 0x4C4C4C, 0x666666, 0x808080, 0x999999, 0xB2B2B2, 0xCCCCCC, 0xE5E5E5, 0xFFFFFF,
    0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF80, 0x00FF00, 0xFFFF00, 0xFF8000, 0xFF0000, 0xFF0080, 0xFF00FF,
    0x8080FF, 0x80C0FF, 0x80FFFF, 0x80FFC0, 0x80FF80, 0xFFFF80, 0xFFC080, 0xFF8080, 0xFF80C0, 0xFF80FF,
    0x000080, 0x004080, 0x008080, 0x008040, 0x008000, 0x808000, 0x804000, 0x800000, 0x800040, 0x800080,
};
constexpr int kSwatchSide = 18;
constexpr int kIconMargin = 4;

// Packs red into the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
ColourRef RefFromColour(const QColor& colour) {
    return static_cast<ColourRef>(colour.red()) | static_cast<ColourRef>(colour.green()) << 8 |
           static_cast<ColourRef>(colour.blue()) << 16;
}

QIcon SwatchIcon(ColourRef colour, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(ColourFromRef(colour));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x30, 0x34, 0x3b));
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // right and bottom edges are pulled in to stay on the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

std::optional<ColourRef> AskDesktop(ColourRef initial, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(ColourFromRef(initial), parent);
    // QColorDialog signals a cancel with an invalid colour.
    if (!chosen.isValid()) return std::nullopt;
    return RefFromColour(chosen);
}

}  // namespace

std::span<const ColourRef> CColourButton::PaletteColours() { return kPalette; }

CColourButton::CColourButton(QWidget* parent, int controlId)
    : QToolButton(parent), controlId_(controlId), dialog_(AskDesktop) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    BuildPalette();
    ShowColour();
}

CColourButton::~CColourButton() = default;

void CColourButton::BuildPalette() {
    palette_ = new QMenu(this);
    auto* panel = new QWidget(palette_);
    auto* column = new QVBoxLayout(panel);
    auto* grid = new QGridLayout();
    grid->setSpacing(2);
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        auto* swatch = new QToolButton(panel);
        swatch->setIcon(SwatchIcon(kPalette[i], QSize(kSwatchSide, kSwatchSide)));
        swatch->setIconSize(QSize(kSwatchSide, kSwatchSide));
        swatch->setAutoRaise(true);
        const ColourRef colour = kPalette[i];
        connect(swatch, &QToolButton::clicked, this, [this, colour] {
            // A click on a widget embedded in a menu does not close the menu by itself; it is
            // closed before the colour is reported, so listeners run with the palette gone.
            palette_->close();
            Choose(colour);
        });
        // Index 23 lands in row 2, column 3, both counted from 0.
        grid->addWidget(swatch, static_cast<int>(i) / kPaletteColumns, static_cast<int>(i) % kPaletteColumns);
    }
    column->addLayout(grid);
    otherButton_ = new QToolButton(panel);
    otherButton_->setText(QStringLiteral("Other..."));
    otherButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(otherButton_, &QToolButton::clicked, this, [this] {
        // The pop-up has to go first, since the dialog opened next is modal and needs the input.
        palette_->close();
        ChooseOther();
    });
    column->addWidget(otherButton_);
    auto* action = new QWidgetAction(palette_);
    // The action takes ownership of the panel, and the menu owns the action.
    action->setDefaultWidget(panel);
    palette_->addAction(action);
    setMenu(palette_);
}

void CColourButton::SetColour(ColourRef colour) {
    chosen_ = colour;
    ShowColour();
}

void CColourButton::SetAutomaticColour(ColourRef colour) {
    automatic_ = colour;
    ShowColour();
}

void CColourButton::SetOtherText(const QString& text) { otherButton_->setText(text); }

void CColourButton::Choose(ColourRef colour) {
    // Stored before the signal, so a slot that calls Colour() reads the new value. Picking the
    // current colour again is reported too.
    SetColour(colour);
    emit ColourChosen(controlId_, colour);
}

void CColourButton::ChooseOther() {
    // SetColourDialog may have stored an empty function, and calling that would throw.
    if (!dialog_) return;
    if (const std::optional<ColourRef> colour = dialog_(Colour(), window())) Choose(*colour);
}

void CColourButton::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    ShowColour();
}

// The button's face is its colour, inside a margin.
void CColourButton::ShowColour() {
    const QSize side = size().isValid() && !size().isEmpty() ? size() : QSize(kSwatchSide, kSwatchSide);
    // A 40 x 24 button gets a 32 x 16 swatch. The floor of 1 keeps tiny buttons from asking for an
    // empty pixmap, which cannot be painted on.
    const QSize inner(std::max(1, side.width() - 2 * kIconMargin), std::max(1, side.height() - 2 * kIconMargin));
    setIcon(SwatchIcon(Colour(), inner));
    setIconSize(inner);
}

}  // namespace tessel
