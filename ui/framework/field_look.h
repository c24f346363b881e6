// The skin's colours for the plain Qt fields and lists drawn on its dark surfaces: light text on the field and
// list backgrounds, thin borders, the program's blue for the selection. The lighting panel's boxes and the key
// editor's step list share them, so that every list reads alike.
#pragma once

namespace tessel {

// Combo boxes and line edits, and the drop-down lists of the combo boxes.
inline constexpr const char* kFieldStyleSheet =
    "QComboBox, QLineEdit { color: #e8e8e8; background: #2a2e35; border: 1px solid #3a3f47; border-radius: 3px;"
    " padding: 1px 4px; }"
    "QComboBox QAbstractItemView { color: #e8e8e8; background: #23262c; selection-background-color: #0064ff; }";

// Tables: their rows, grid, header and selection.
inline constexpr const char* kListStyleSheet =
    "QTableWidget { color: #e8e8e8; background: #23262c; alternate-background-color: #2a2e35;"
    " gridline-color: #3a3f47; border: 1px solid #3a3f47; selection-background-color: #0064ff;"
    " selection-color: #ffffff; }"
    "QHeaderView::section { color: #e8e8e8; background: #2a2e35; border: none; border-right: 1px solid #3a3f47;"
    " border-bottom: 1px solid #3a3f47; padding: 1px 4px; }"
    "QTableCornerButton::section { background: #2a2e35; border: none; }";

}  // namespace tessel
