// Drawing primitives shared by every window of the skin: the window chrome, keycaps, buttons and line glyphs,
// each in one of the states a state picture shows.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

namespace tessel::skingen {

// The face a state picture shows for a control.
enum class Face { Normal, Hover, Pressed, Checked, Disabled };

// Marks of the main window's switch mode, drawn over a key.
enum class SwitchMark { None, Off, On };

enum class Glyph {
    None,
    Menu,
    Help,
    Minimise,
    Close,
    Globe,
    Facebook,
    Twitter,
    Swap,
    Plus,
    Trash,
    Folder,
    Check,
    Cross,
    Apply,
    Backup,
    Upload,
    Keyboard,
    Eraser,
    Chip,
    Profile
};

struct KeyLegend {
    QString main;        // centred legend, or the lower one of two
    QString upper;       // shifted symbol drawn above main; empty for one-line legends
    bool small = false;  // word legends (Shift, Enter) use the smaller size
};

// Window background: faint vertical gradient, 1 px outline following the rounded corners.
void DrawWindowChrome(QPainter& p, QSize size);
// A separator line from (x1, y) to (x2, y).
void DrawSeparator(QPainter& p, int x1, int x2, int y);
// A lighter rounded area (lighting panel, dialog content).
void DrawPanel(QPainter& p, const QRectF& r);
// A sunken field behind list views and edit boxes.
void DrawInset(QPainter& p, const QRectF& r);
// The product name with its glyph, used in every window's title area.
void DrawWordmark(QPainter& p, const QRectF& r, Face face = Face::Normal);

void DrawKeyCap(QPainter& p, const QRectF& r, const KeyLegend& legend, Face face, bool darkRow,
                SwitchMark mark = SwitchMark::None);
// A blank rounded button; the program draws its text over it.
void DrawTextButton(QPainter& p, const QRectF& r, Face face, bool primary = false);
// A button holding a label drawn into the picture (report rates, lock indicators).
void DrawLabelButton(QPainter& p, const QRectF& r, const QString& text, Face face, int pixelSize = 11);
// A button showing a glyph; framed buttons have a cap behind the glyph, flat ones only on hover and press.
void DrawIconButton(QPainter& p, const QRectF& r, Glyph glyph, Face face, bool framed);
// A line glyph inside r in colour c.
void DrawGlyph(QPainter& p, const QRectF& r, Glyph glyph, const QColor& c);
// Colour of a glyph or legend in a face.
QColor GlyphColour(Face face);

}  // namespace tessel::skingen
