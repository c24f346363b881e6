/*
 * Paints and saves the pictures of the composite editor, the profile manager, the update dialog,
 * the rules dialog and the rule editor. Each public function builds a painter for its layout;
 * WriteFrame then saves the background and the mask, and WriteSet saves one picture for each
 * control state. Painters recognise a control by its layout key and draw nothing for a key they do
 * not know. They hold the layout by reference, so it must outlive them. A failed save makes the
 * result false but does not stop the pictures after it.
 */
#include "tools/skin_generator/dialog_skins.h"

#include <QPainter>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tools/skin_generator/control_painter.h"
#include "tools/skin_generator/skin_style.h"
#include "tools/skin_generator/window_renderer.h"

namespace tessel::skingen {

namespace {

// Title area shared by the dialogs: the product mark, a glyph naming the dialog, and a rule under them.
void PaintTitle(QPainter& p, QSize size, Glyph glyph) {
    DrawWordmark(p, QRectF(16, 12, 140, 26));
    // The glyph ends 18 px from the right edge, and its middle, at y = 25, is level with that of
    // the wordmark.
    DrawGlyph(p, QRectF(size.width() - 40, 14, 22, 22), glyph, style::kLegendDim);
    // Runs from 1 to width - 2, so that it stops short of the window's outline on both sides.
    DrawSeparator(p, 1, size.width() - 2, 46);
}

// ---- Composite editor ----

enum class Page { Key, Macro, Macro2, Media, Function, None };

// Both macro pages belong to one tab, so it is shown as selected in either. None gives an empty
// key, which equals none of the four tab keys, and no tab is lit.
const char* PageTab(Page page) {
    switch (page) {
        case Page::Key: return "CONTROL_KEY";
        case Page::Macro:
        case Page::Macro2: return "CONTROL_MACRO";
        case Page::Media: return "CONTROL_MEDIA";
        case Page::Function: return "CONTROL_FUNCTION";
        case Page::None: break;
    }
    return "";
}

// Lists the buttons that belong to the macro pages. PaintControl also checks the page, so they are
// left out of the pictures of the other pages.
bool IsMacroPageButton(const std::string& k) {
    return k == "FUNC_MACRO_ADD" || k == "FUNC_MACRO_DELETE" || k == "FUNC_MACRO_RECORD" || k == "FUNC_MACRO_DELETE2" ||
           k == "FUNC_MACRO_CLEAR" || k == "FUNC_MACRO_UP_TOP" || k == "FUNC_MACRO_UP" || k == "FUNC_MACRO_DOWN" ||
           k == "FUNC_MACRO_DOWN_BOTTOM";
}

// One painter stands for one page of the editor: the page decides which tab is lit, what decorates
// the page area and whether the macro buttons appear.
class CompositePainter : public WindowPainter {
public:
    CompositePainter(const WindowLayout& layout, Page page) : layout_(layout), page_(page) {}

    void PaintChrome(QPainter& p) const override {
        DrawWindowChrome(p, layout_.size);
        DrawSeparator(p, 1, layout_.size.width() - 2, 46);
        const QRect mask = layout_.Rect("CONTROL_MASK");
        // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first row
        // below the tabs: a tab at y = 50 with height 30 ends at row 79 and the line is on row 80.
        DrawSeparator(p, mask.left(), mask.right(), layout_.Rect("CONTROL_KEY").bottom() + 1);
    }

    void PaintControl(QPainter& p, const LayoutControl& c, Face face) const override {
        const std::string& k = c.key;
        const QRectF r(c.rect);
        if (k == "CONTROL_TITLE") {
            DrawWordmark(p, r.adjusted(0, 2, 0, -2));
        } else if (k == "CONTROL_MASK") {
            PaintPage(p, r);  // the page area looks the same in every state
        } else if (k == "CONTROL_KEY" || k == "CONTROL_MACRO" || k == "CONTROL_MEDIA" || k == "CONTROL_FUNCTION") {
            PaintTab(p, r, face, k == PageTab(page_));
        } else if (k == "CONTROL_OSK") {
            DrawIconButton(p, r, Glyph::Keyboard, face, true);
        } else if (k == "CONTROL_CLEAR") {
            DrawIconButton(p, r, Glyph::Eraser, face, true);
        } else if (k == "CONTROL_OK") {
            // The accepting button gets the primary border, which DrawTextButton shows in the
            // Normal face only.
            DrawTextButton(p, r, face, true);
        } else if (k == "CONTROL_CANCEL" || k == "CONTROL_APPLY") {
            DrawTextButton(p, r, face);
        } else if (IsMacroPageButton(k) && (page_ == Page::Macro || page_ == Page::Macro2)) {
            // Whole keys are compared, so FUNC_MACRO_DELETE2 does not get the trash glyph but
            // falls to the last branch, as a blank button, like the clear and move buttons.
            if (k == "FUNC_MACRO_ADD")
                DrawIconButton(p, r, Glyph::Plus, face, true);
            else if (k == "FUNC_MACRO_DELETE")
                DrawIconButton(p, r, Glyph::Trash, face, true);
            else if (k == "FUNC_MACRO_RECORD")
                PaintRecord(p, r, face);
            else
                DrawTextButton(p, r, face);
        }
    }

private:
    static void PaintTab(QPainter& p, const QRectF& r, Face face, bool selected) {
        // A disabled tab is drawn as a plain button even when selected. A selected tab looks the
        // same pressed as at rest, since only Hover changes its colours.
        if (selected && face != Face::Disabled) {
            p.setPen(Qt::NoPen);
            p.setBrush(face == Face::Hover ? style::kCapHover : style::kPanel);
            // Reaches 4 px below r, towards the page area, so the selected tab seems joined to the
            // page; the other tabs end 3 px above the bottom of r.
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, 4), 6, 6);
            p.setBrush(face == Face::Hover ? style::kHover : style::kChecked);
            // The accent bar leaves 8 px free at each side, hence 16 off the width, and is 3 px
            // high.
            p.drawRect(QRectF(r.left() + 8, r.bottom() - 2, r.width() - 16, 3));
            return;
        }
        DrawTextButton(p, r.adjusted(0, 0, 0, -3), face);
    }

    // The record button carries a red dot at its left end; the program centres its text.
    void PaintRecord(QPainter& p, const QRectF& r, Face face) const {
        DrawTextButton(p, r, face, true);
        // The slightly larger dot, radius 5 instead of 4, is all that distinguishes the macro2
        // pictures from the macro ones.
        const bool recording = page_ == Page::Macro2;
        p.setPen(Qt::NoPen);
        QColor dot(0xe5, 0x39, 0x35);
        // Without this the dot would stay red on a button that cannot be pressed.
        if (face == Face::Disabled) dot = style::kDisabled;
        p.setBrush(dot);
        p.drawEllipse(QPointF(r.left() + 13, r.center().y()), recording ? 5 : 4, recording ? 5 : 4);
    }

    // The panel goes first because it is filled and would cover the decoration. It is painted
    // again for each page, as part of the CONTROL_MASK control.
    void PaintPage(QPainter& p, const QRectF& r) const {
        DrawPanel(p, r);
        // A square of 120 px whose right edge is 30 px from that of the page, as 150 - 120 = 30.
        const QRectF art(r.right() - 150, r.top() + 70, 120, 120);
        const QColor faint = style::kSeparator.lighter(115);
        switch (page_) {
            case Page::Key: {
                // A large keycap outline.
                p.setPen(QPen(faint, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(art.adjusted(10, 10, -10, -10), 14, 14);
                // The top of the key sits high inside the outline, 10 px below its upper edge and
                // 24 px above its lower one, which gives the look of a cap seen from slightly in
                // front. The letter is centred in this same inner box.
                p.drawRoundedRect(art.adjusted(24, 20, -24, -34), 10, 10);
                p.setFont(style::UiFont(34, true));
                p.setPen(faint);
                p.drawText(art.adjusted(24, 20, -24, -34), Qt::AlignCenter, "A");
                break;
            }
            case Page::Media: {
                p.setPen(QPen(faint, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(art.adjusted(14, 14, -14, -14));
                p.setBrush(faint);
                const QPointF m = art.center();
                // The corners reach 12 px to the left and 22 px to the right of the centre. This
                // puts the triangle's centre of gravity, (-12 + 22 - 12) / 3, within a pixel of
                // the circle's middle, so it does not look shifted.
                p.drawPolygon(QPolygonF({m + QPointF(-12, -20), m + QPointF(22, 0), m + QPointF(-12, 20)}));
                break;
            }
            case Page::Function: {
                p.setPen(QPen(faint, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(art.adjusted(10, 10, -10, -10), 14, 14);
                p.setFont(style::UiFont(36, true));
                p.setPen(faint);
                p.drawText(art, Qt::AlignCenter, "Fn");
                break;
            }
            case Page::Macro:
            case Page::Macro2: {
                // A rule between the step list and the step buttons.
                const QRect record = layout_.Rect("FUNC_MACRO_RECORD");
                // No rule is drawn for a rectangle whose x is 1; the list and field frames in the
                // other painters have the same test.
                if (record.x() != 1) {
                    p.setPen(QPen(style::kSeparator, 1));
                    // For a record button starting at 300 the line is at 294.5, the middle of one
                    // pixel column, and it stops 12 px short of the page at both ends.
                    p.drawLine(QPointF(record.left() - 5.5, r.top() + 12),
                               QPointF(record.left() - 5.5, r.bottom() - 12));
                }
                break;
            }
            // This page has the bare panel only and is the one used for the window's background
            // picture.
            case Page::None: break;
        }
    }

    // A reference, not a copy: the layout passed in must stay alive as long as the painter.
    const WindowLayout& layout_;
    Page page_;
};

// ---- Profile manager and update dialog: icon buttons on a plain window ----

class IconDialogPainter : public WindowPainter {
public:
    // pressedIsDisabled: the window shows its pressed picture for disabled buttons too, so a press is drawn as
    // a quiet sunk face rather than lit.
    IconDialogPainter(const WindowLayout& layout, Glyph titleGlyph, std::map<std::string, Glyph> icons,
                      std::string primary, std::string inset, bool pressedIsDisabled)
        : layout_(layout),
          titleGlyph_(titleGlyph),
          icons_(std::move(icons)),
          primary_(std::move(primary)),
          inset_(std::move(inset)),
          pressedIsDisabled_(pressedIsDisabled) {}

    void PaintChrome(QPainter& p) const override {
        DrawWindowChrome(p, layout_.size);
        PaintTitle(p, layout_.size, titleGlyph_);
        const QRect field = layout_.Rect(inset_);
        if (field.x() != 1) {
            const bool pathField = field.height() < 40;  // a one-line field gets a file glyph in front
            // A path field is widened by 46 px on the left to make room for the folder glyph,
            // which takes 12 to 32 of them and leaves 14 before the field. A list only gets a
            // frame one pixel larger on each side, so the outline surrounds it.
            const QRectF frame =
                pathField ? QRectF(field).adjusted(-46, -8, 10, 8) : QRectF(field).adjusted(-1, -1, 1, 1);
            DrawInset(p, frame);
            if (pathField)
                DrawGlyph(p, QRectF(frame.left() + 12, frame.center().y() - 10, 20, 20), Glyph::Folder,
                          style::kLegendDim);
        }
    }

    void PaintControl(QPainter& p, const LayoutControl& c, Face face) const override {
        // The icon map also decides what is drawn: a control without an entry, such as the list
        // itself, is left as background.
        const auto it = icons_.find(c.key);
        if (it == icons_.end()) return;
        // Tested before the other cases, so that a press never reaches the lit face of
        // DrawIconButton. The one picture then serves a pressed button as well as a disabled one.
        if (face == Face::Pressed && pressedIsDisabled_) {
            DrawTextButton(p, c.rect, Face::Disabled);
            // Cuts 26 % off each side and 20 % off top and bottom: a button of 50 by 40 leaves 24
            // by 24. Adding 1 to both vertical offsets moves the glyph down without changing its
            // size.
            const QRectF glyph = QRectF(c.rect).adjusted(c.rect.width() * 0.26, c.rect.height() * 0.2 + 1,
                                                         -c.rect.width() * 0.26, -c.rect.height() * 0.2 + 1);
            DrawGlyph(p, glyph, it->second, style::kDisabled);
            return;
        }
        // DrawIconButton has no primary option, so the button and its glyph are put together here.
        // Only Normal needs this, because DrawTextButton replaces the primary border in the other
        // faces.
        if (c.key == primary_ && face == Face::Normal) {
            DrawTextButton(p, c.rect, face, true);
            DrawGlyph(p,
                      QRectF(c.rect).adjusted(c.rect.width() * 0.26, c.rect.height() * 0.2, -c.rect.width() * 0.26,
                                              -c.rect.height() * 0.2),
                      it->second, style::kLegend);
            return;
        }
        DrawIconButton(p, c.rect, it->second, face, true);
    }

private:
    const WindowLayout& layout_;
    Glyph titleGlyph_;
    std::map<std::string, Glyph> icons_;
    std::string primary_;
    std::string inset_;
    bool pressedIsDisabled_;
};

// ---- Rules dialog and rule editor: text buttons, the program draws their captions ----

class TextDialogPainter : public WindowPainter {
public:
    // buttons: the keys drawn as text buttons; inset: the list drawn sunk into the window ("" for none).
    TextDialogPainter(const WindowLayout& layout, std::vector<std::string> buttons, std::string primary,
                      std::string inset)
        : layout_(layout), buttons_(std::move(buttons)), primary_(std::move(primary)), inset_(std::move(inset)) {}

    void PaintChrome(QPainter& p) const override {
        DrawWindowChrome(p, layout_.size);
        PaintTitle(p, layout_.size, Glyph::Swap);
        // An empty inset means that the dialog has no list to frame, as in the rule editor.
        if (!inset_.empty())
            if (const QRect list = layout_.Rect(inset_); list.x() != 1)
                DrawInset(p, QRectF(list).adjusted(-1, -1, 1, 1));
    }

    void PaintControl(QPainter& p, const LayoutControl& c, Face face) const override {
        // Controls outside the list, such as the rules list itself, are left to the background.
        if (std::find(buttons_.begin(), buttons_.end(), c.key) == buttons_.end()) return;
        DrawTextButton(p, c.rect, face, c.key == primary_);
    }

private:
    const WindowLayout& layout_;
    std::vector<std::string> buttons_;
    std::string primary_;
    std::string inset_;
};

// File names are built as prefix, underscore, suffix: "key" with "over" gives key_over.jpg. The
// suffix only names the file; the face beside it decides what is painted, so the two must be kept
// matching.
bool WriteSet(const WindowLayout& layout, const WindowPainter& painter, const QString& outDir, const QString& prefix,
              std::initializer_list<std::pair<const char*, Face>> states) {
    bool ok = true;
    for (const auto& [suffix, face] : states)
        ok &= SavePicture(RenderStatePicture(layout, painter, face), outDir + "/" + prefix + "_" + suffix + ".jpg");
    return ok;
}

// Unlike the state pictures, these two files get their names from the layout.
bool WriteFrame(const WindowLayout& layout, const WindowPainter& painter, const QString& outDir) {
    bool ok = SavePicture(RenderWindow(layout, painter, Face::Normal), outDir + "/" + layout.background);
    // With &= the save runs even if the one before it failed; && would skip it.
    ok &= SavePicture(RenderMask(layout.size), outDir + "/" + layout.mask);
    return ok;
}

}  // namespace

bool WriteCompositePictures(const WindowLayout& layout, const QString& outDir) {
    // The background shows no selected tab and no page art; those come with the pictures of each
    // page below. The temporary painter lives until the call returns, which is long enough as it
    // is only passed by reference.
    bool ok = WriteFrame(layout, CompositePainter(layout, Page::None), outDir);
    const std::pair<const char*, Face> normal{"normal", Face::Normal}, over{"over", Face::Hover},
        down{"down", Face::Pressed}, disable{"disable", Face::Disabled};
    ok &= WriteSet(layout, CompositePainter(layout, Page::Key), outDir, "key", {normal, over, down});
    // The two macro sets have a disabled picture as well; the key, media and function sets have
    // three pictures each.
    ok &= WriteSet(layout, CompositePainter(layout, Page::Macro), outDir, "macro", {normal, over, down, disable});
    ok &= WriteSet(layout, CompositePainter(layout, Page::Macro2), outDir, "macro2", {normal, over, down, disable});
    ok &= WriteSet(layout, CompositePainter(layout, Page::Media), outDir, "media", {normal, over, down});
    ok &= WriteSet(layout, CompositePainter(layout, Page::Function), outDir, "function", {normal, over, down});
    return ok;
}

bool WriteProfilePictures(const WindowLayout& layout, const QString& outDir) {
    // There is no disabled picture in this set, which is why pressedIsDisabled is true: the "down"
    // picture has to suit both states.
    const IconDialogPainter painter(layout, Glyph::Profile,
                                    {{"FUNC_ADD", Glyph::Plus},
                                     {"FUNC_LOAD", Glyph::Folder},
                                     {"FUNC_DELETE", Glyph::Trash},
                                     {"CONTROL2_APPLY", Glyph::Apply},
                                     {"CONTROL_OK", Glyph::Check},
                                     {"CONTROL_CANCEL", Glyph::Cross}},
                                    "CONTROL_OK", "PROGRAM_LIST", /*pressedIsDisabled=*/true);
    bool ok = WriteFrame(layout, painter, outDir);
    ok &= WriteSet(layout, painter, outDir, "Profile",
                   {{"normal", Face::Normal}, {"over", Face::Hover}, {"down", Face::Pressed}});
    return ok;
}

bool WriteUpdatePictures(const WindowLayout& layout, const QString& outDir) {
    // Only the normal and hover pictures are written, so the pressed face is never painted here
    // and pressedIsDisabled has no effect on them.
    const IconDialogPainter painter(layout, Glyph::Chip,
                                    {{"CONTROL_OPENButton", Glyph::Folder},
                                     {"CONTROL_BACKUPButton", Glyph::Backup},
                                     {"CONTROL_UPButton", Glyph::Upload},
                                     {"CONTROL_CUPButton", Glyph::Cross}},
                                    "CONTROL_UPButton", "CONTROL_UPStatic", /*pressedIsDisabled=*/false);
    bool ok = WriteFrame(layout, painter, outDir);
    ok &= WriteSet(layout, painter, outDir, "update", {{"normal", Face::Normal}, {"over", Face::Hover}});
    return ok;
}

bool WriteRulesPictures(const WindowLayout& layout, const QString& outDir) {
    // The dialog draws the captions of these six buttons itself, so the pictures hold blank ones.
    // A key missing from this list would leave its button out of all the pictures.
    const TextDialogPainter painter(layout,
                                    {"FUNC_ADD", "FUNC_EDIT", "FUNC_REMOVE", "FUNC_UP", "FUNC_DOWN", "CONTROL_CLOSE"},
                                    "CONTROL_CLOSE", "RULES_LIST");
    bool ok = WriteFrame(layout, painter, outDir);
    ok &= WriteSet(
        layout, painter, outDir, "rules",
        {{"normal", Face::Normal}, {"over", Face::Hover}, {"down", Face::Pressed}, {"disable", Face::Disabled}});
    return ok;
}

bool WriteRuleEditorPictures(const WindowLayout& layout, const QString& outDir) {
    // Just these two buttons are painted; the editor's other controls appear as plain window
    // background.
    const TextDialogPainter painter(layout, {"CONTROL_OK", "CONTROL_CANCEL"}, "CONTROL_OK", "");
    bool ok = WriteFrame(layout, painter, outDir);
    ok &= WriteSet(
        layout, painter, outDir, "ruleedit",
        {{"normal", Face::Normal}, {"over", Face::Hover}, {"down", Face::Pressed}, {"disable", Face::Disabled}});
    return ok;
}

}  // namespace tessel::skingen
