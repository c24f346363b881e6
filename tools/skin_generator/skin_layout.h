// Reading a window's layout file: its size, the background and mask picture names and the control rectangles,
// with the same grammar and defaults the program uses when it places controls.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

namespace tessel::skingen {

struct LayoutControl {
    std::string key;  // key in section "BUTTONINFO", e.g. "KEY_01E"
    QRect rect;       // window client coordinates
};

struct WindowLayout {
    std::string path;                     // the layout file
    QSize size;                           // section "WINDOW", key "Size" ("w,h")
    QString background;                   // section "SCREEN", key "Main"
    QString mask;                         // section "SCREEN", key "Mask"
    std::vector<LayoutControl> controls;  // every key of "BUTTONINFO" in file order, hidden ones (at 1,1) left out
    bool ok = false;                      // false when the file, the size or a picture name is missing

    // The rectangle of key in section, read and parsed by the program's own rules (a missing key is 1,1,1,1).
    QRect Rect(const std::string& key, const std::string& section = "BUTTONINFO") const;
};

// Loads the layout file at path. Errors (missing file or keys) leave ok false.
WindowLayout LoadWindowLayout(const std::string& path);

}  // namespace tessel::skingen
