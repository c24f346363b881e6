// The skin's colours, fonts and metrics in one place. The text colours match the ones the program draws its
// button texts with; everything else is the dark surface they read well on.
#pragma once

#include <QColor>
#include <QFont>

namespace tessel::skingen::style {

// Window surfaces.
inline const QColor kWindowTop{0x1f, 0x22, 0x27};     // top of the window's faint vertical gradient
inline const QColor kWindowBottom{0x17, 0x19, 0x1d};  // bottom of the gradient
inline const QColor kPanel{0x23, 0x26, 0x2c};         // lighting panel and dialog content areas
inline const QColor kPlate{0x1b, 0x1d, 0x21};         // keyboard plate and inset fields
inline const QColor kSeparator{0x30, 0x34, 0x3b};     // 1 px lines and outlines

// Keycaps and buttons.
inline const QColor kCap{0x2a, 0x2e, 0x35};
inline const QColor kCapDark{0x25, 0x28, 0x2e};  // modifier and function rows
inline const QColor kCapHover{0x31, 0x35, 0x3d};
inline const QColor kCapPressed{0x1d, 0x20, 0x25};
inline const QColor kCapTopEdge{0x3a, 0x3f, 0x47};
inline const QColor kCapBottomEdge{0x15, 0x17, 0x1a};
inline const QColor kLegend{0xe8, 0xe8, 0xe8};
inline const QColor kLegendDim{0x9a, 0x9f, 0xa8};  // secondary legends and idle glyphs

// State colours (the program's button text colours).
inline const QColor kHover{0xff, 0x82, 0x00};
inline const QColor kPressed{0xff, 0x9b, 0x04};
inline const QColor kDisabled{0x7f, 0x7f, 0x7f};
inline const QColor kChecked{0x00, 0x64, 0xff};
inline const QColor kPresent{0x2e, 0xcc, 0x71};   // "keyboard present" dot of the tray icon
inline const QColor kSwitchOn{0x2e, 0xcc, 0x71};  // switch-mode mark on a key

constexpr int kWindowRadius = 10;  // rounded window corners, cut by the mask
constexpr int kCapRadius = 4;
constexpr int kButtonRadius = 6;
constexpr int kJpegQuality = 95;  // high enough that legends show no ringing

QFont UiFont(int pixelSize, bool bold = false);  // DejaVu Sans
QFont CjkFont(int pixelSize);                    // Noto Sans CJK, for previews of Chinese texts

}  // namespace tessel::skingen::style
