/*
 * Loads one window's description from its layout file. LoadWindowLayout checks the size and both
 * picture names before it lists the controls, and each early return leaves ok false, so callers
 * must test ok before relying on the rest.
 */
#include "tools/skin_generator/skin_layout.h"

#include <cstdio>

#include "base/ini_file.h"
#include "base/skin_rect.h"

namespace tessel::skingen {

QRect WindowLayout::Rect(const std::string& key, const std::string& section) const {
    const SkinRect r = ParseSkinRect(ReadIniString(path, section, key, kSkinRectDefault));
    return QRect(r.x, r.y, r.w, r.h);
}

WindowLayout LoadWindowLayout(const std::string& path) {
    WindowLayout layout;
    // Set before the control loop, because Rect reads the file through this member.
    layout.path = path;
    int w = 0, h = 0;
    const std::string size = ReadIniString(path, "WINDOW", "Size", "");
    // Both numbers must parse and lie within 1 to 4096: "920,480" passes, while "920" yields one
    // number and fails.
    if (std::sscanf(size.c_str(), "%d,%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096) return layout;
    layout.size = QSize(w, h);
    layout.background = QString::fromStdString(ReadIniString(path, "SCREEN", "Main", ""));
    layout.mask = QString::fromStdString(ReadIniString(path, "SCREEN", "Mask", ""));
    if (layout.background.isEmpty() || layout.mask.isEmpty()) return layout;
    for (const std::string& key : ReadIniKeys(path, "BUTTONINFO")) {
        const QRect r = layout.Rect(key);
        if (IsHiddenPlacement(SkinRect{r.x(), r.y(), r.width(), r.height()})) continue;  // nothing to draw
        layout.controls.push_back({key, r});
    }
    layout.ok = true;
    return layout;
}

}  // namespace tessel::skingen
