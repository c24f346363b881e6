/*
 * Fills a combo box with textless lines whose colour is kept as item data and drawn as an icon.
 * DrawSwatches rebuilds the icons from that data at construction and on every resize.
 */
#include "ui/framework/colour_combo_box.h"

#include <QPixmap>
#include <QResizeEvent>

namespace tessel {

namespace {

constexpr int kSwatchHeight = 14;
constexpr int kSideRoom = 28;  // the drop-down arrow and the frame
constexpr int kSmallestSwatch = 16;

}  // namespace

CColorComboBox::CColorComboBox(QWidget* parent, int controlId, std::span<const ColourRef> colours)
    : QComboBox(parent), controlId_(controlId) {
    for (const ColourRef colour : colours) addItem(QString(), QVariant::fromValue(colour));
    DrawSwatches();
    // activated fires for user picks only, also when the current line is picked again;
    // currentIndexChanged would report SetSelection as well.
    connect(this, &QComboBox::activated, this, [this](int line) { emit LinePicked(controlId_, line); });
}

ColourRef CColorComboBox::LineColour(int line) const {
    if (line < 0 || line >= count()) return 0;
    return itemData(line).value<ColourRef>();
}

void CColorComboBox::SetSelection(int line) { setCurrentIndex(line >= 0 && line < count() ? line : -1); }

void CColorComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    DrawSwatches();
}

// Each line is a swatch as wide as the box leaves room for.
void CColorComboBox::DrawSwatches() {
    // A box 120 wide gets swatches of 92; below a width of 44 they stay at 16.
    const QSize swatch(std::max(kSmallestSwatch, width() - kSideRoom), kSwatchHeight);
    for (int line = 0; line < count(); ++line) {
        QPixmap pixmap(swatch);
        pixmap.fill(ColourFromRef(LineColour(line)));
        setItemIcon(line, QIcon(pixmap));
    }
    setIconSize(swatch);
}

}  // namespace tessel
