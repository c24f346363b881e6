#include "tools/skin_generator/skin_layout.h"

#include <cstdio>

#include "ui/framework/ini_file.h"

namespace tessel::skingen {

QRect ParseSkinRect(const std::string& value) {
    int v[4] = {1, 1, 1, 1};
    // The program reads the value with "%d,%d,%d,%d"; sscanf stops at the first number that does not parse.
    std::sscanf(value.c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
    return QRect(v[0], v[1], v[2], v[3]);
}

QRect WindowLayout::Rect(const std::string& key, const std::string& section) const {
    return ParseSkinRect(ReadIniString(path, section, key, "1,1,1,1,x"));
}

WindowLayout LoadWindowLayout(const std::string& path) {
    WindowLayout layout;
    layout.path = path;
    int w = 0, h = 0;
    const std::string size = ReadIniString(path, "WINDOW", "Size", "");
    if (std::sscanf(size.c_str(), "%d,%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096) return layout;
    layout.size = QSize(w, h);
    layout.background = QString::fromStdString(ReadIniString(path, "SCREEN", "Main", ""));
    layout.mask = QString::fromStdString(ReadIniString(path, "SCREEN", "Mask", ""));
    if (layout.background.isEmpty() || layout.mask.isEmpty()) return layout;
    for (const std::string& key : ReadIniKeys(path, "BUTTONINFO")) {
        const QRect r = layout.Rect(key);
        if (r.x() == 1 && r.y() == 1) continue;  // hidden: nothing to draw
        layout.controls.push_back({key, r});
    }
    layout.ok = true;
    return layout;
}

}  // namespace tessel::skingen
