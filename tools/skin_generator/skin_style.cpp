/*
 * Builds the skin's two fonts, sized in pixels so that text keeps its size whatever the screen
 * resolution.
 */
#include "tools/skin_generator/skin_style.h"

namespace tessel::skingen::style {

QFont UiFont(int pixelSize, bool bold) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont CjkFont(int pixelSize) {
    QFont f("Noto Sans CJK SC");
    f.setPixelSize(pixelSize);
    return f;
}

}  // namespace tessel::skingen::style
