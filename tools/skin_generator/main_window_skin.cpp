/*
 * Draws the main window's pictures from its layout and saves them into one folder. A painter class
 * can draw the bare window and a single control in a given face; the render functions take that
 * painter with a face, or with a function that picks one per control, and return a whole picture.
 * Differences between pictures beyond the face, such as switch marks on the keys or absent link
 * icons, are fixed when a painter is constructed. The arrow frames are composed separately, by
 * replaying the window background at shifted positions.
 */
#include "tools/skin_generator/main_window_skin.h"

#include <QPainter>

#include <cstdio>
#include <set>

#include "tools/skin_generator/control_painter.h"
#include "tools/skin_generator/key_legends.h"
#include "tools/skin_generator/skin_style.h"
#include "tools/skin_generator/window_renderer.h"

namespace tessel::skingen {

namespace {

// rfind with position 0 can match only at the very start, so the rest of the string is not
// searched.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Controls of the window frame and the bottom bar that lie outside the lighting panel although their keys start
// with "CONTROL".
const std::set<std::string>& OutsidePanel() {
    // Built on the first call and then kept. A new frame or bottom-bar control whose key starts
    // with "CONTROL_" has to be listed here; otherwise its rectangle joins the panel's bounding
    // box and stretches the panel out to it.
    static const std::set<std::string> keys = {"CONTROL_MENU",    "CONTROL_HELP",      "CONTROL_MINIMIZE",
                                               "CONTROL_CLOSE",   "CONTROL_OK",        "CONTROL_CANCEL",
                                               "CONTROL2_APPLY",  "CONTROL_Network",   "CONTROL_Facebook",
                                               "CONTROL_twitter", "CONTROL_JDTStatic", "CONTROL_UsbStatic"};
    return keys;
}

// The link buttons at the window's foot: the window hides a button whose address is not installed, so the
// background picture leaves their icons out and only the buttons' faces draw them.
bool IsLinkIcon(const std::string& key) {
    return key == "CONTROL_Network" || key == "CONTROL_Facebook" || key == "CONTROL_twitter";
}

// CONTROL_Color1 and COLOR_R are in; CONTROL_OK passes the prefix test but is taken out by the
// set.
bool InPanel(const std::string& key) {
    return (StartsWith(key, "CONTROL_") || StartsWith(key, "COLOR_")) && !OutsidePanel().count(key);
}

bool OnKeyboard(const std::string& key) {
    KeyLook look;
    return LookUpKey(key, look) || StartsWith(key, "LOCK_") || StartsWith(key, "FLIP_") || key == "LEFT_ARROW" ||
           key == "RIGHT_ARROW";
}

// Controls the window marks with the checked face: keys, G keys, Fn, D keys, profile and report-rate buttons.
bool IsMarkable(const std::string& key) {
    // FUNC_PROFILES shares the prefix of the profile buttons and has to be excluded by name, or it
    // would be drawn checked like FUNC_PROFILE1 in main_disable.jpg.
    KeyLook look;
    return LookUpKey(key, look) || (StartsWith(key, "FUNC_PROFILE") && key != "FUNC_PROFILES") ||
           StartsWith(key, "FUNC_REPORT");
}

// Keeps a reference to the layout, which must therefore outlive the painter. Drawing depends only
// on the values stored by the constructor and on the face passed in, so one painter can serve
// several pictures.
class MainWindowPainter : public WindowPainter {
public:
    MainWindowPainter(const WindowLayout& layout, QString version, SwitchMark mark = SwitchMark::None,
                      bool linkIcons = true)
        : layout_(layout), version_(std::move(version)), mark_(mark), linkIcons_(linkIcons) {
        // Both frames grow to the bounding box of their controls, so moving a control in the
        // layout file moves its frame too. Uniting with a null QRect yields the other rectangle,
        // so the starting value does not pull the box towards the origin.
        for (const LayoutControl& c : layout.controls) {
            if (InPanel(c.key)) panel_ |= c.rect;
            if (OnKeyboard(c.key)) plate_ |= c.rect;
        }
        // The margins are added after the loop because inside it they would pile up with each
        // control. Controls spanning x 700 to 900 give a panel from 686 to 914.
        panel_.adjust(-14, -10, 14, 10);
        plate_.adjust(-8, -8, 8, 8);
    }

    // Paints from back to front: window, plate, panel, then the lines and letters on top.
    // RenderArrowFrames calls this as well, so a change here also shows behind the arrows in
    // Arrow.jpg.
    void PaintChrome(QPainter& p) const override {
        DrawWindowChrome(p, layout_.size);
        const QRect title = layout_.Rect("VORELL_LINK");
        DrawSeparator(p, 1, layout_.size.width() - 2, title.bottom() + 8);
        p.setPen(QPen(style::kSeparator, 1));
        p.setBrush(style::kPlate);
        // The half-pixel inset puts the one-pixel outline on pixel centres; on whole coordinates
        // antialiasing would spread it over two pixels.
        p.drawRoundedRect(QRectF(plate_).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        if (!panel_.isEmpty()) {
            DrawPanel(p, panel_);
            const QRect toggle = layout_.Rect("CONTROL_DengStaPic");
            DrawSeparator(p, panel_.left() + 1, panel_.right() - 1, toggle.bottom() + 8);
            const QRect presets = layout_.Rect("CONTROL_Color1");
            // An x of 1 is taken to mean that the layout lacks the control, here and in the tests
            // below, and its decoration is skipped.
            if (presets.x() != 1) DrawSeparator(p, panel_.left() + 1, panel_.right() - 1, presets.top() - 10);
        }
        // Channel letters in front of the three number boxes.
        p.setFont(style::UiFont(11, true));
        const char* letters[3] = {"R", "G", "B"};
        const char* keys[3] = {"COLOR_R", "COLOR_G", "COLOR_B"};
        for (int i = 0; i < 3; ++i) {
            const QRect r = layout_.Rect(keys[i]);
            if (r.x() == 1) continue;
            p.setPen(style::kLegendDim);
            // For a number box starting at x 700 the letter is centred in 684 to 697, which leaves
            // two pixels free before the box.
            p.drawText(QRect(r.left() - 16, r.top(), 14, r.height()), Qt::AlignCenter, letters[i]);
        }
        // A faint rule between the keyboard and the bottom bar.
        const QRect ok = layout_.Rect("CONTROL_OK");
        if (ok.x() != 1) DrawSeparator(p, plate_.left(), plate_.right(), (plate_.bottom() + ok.top()) / 2);
    }

    // The first matching key test wins. A key that matches none draws nothing and reports nothing,
    // so a new kind of control needs its own branch here before it appears in the state pictures.
    void PaintControl(QPainter& p, const LayoutControl& c, Face face) const override {
        const std::string& k = c.key;
        const QRectF r(c.rect);
        if (!linkIcons_ && IsLinkIcon(k)) return;
        KeyLook look;
        if (LookUpKey(k, look)) {
            // The switch mark goes on these keys alone; others with a legend, such as the G keys,
            // look the same in main_color0.jpg and main_color1.jpg.
            const bool isKey = StartsWith(k, "KEY_0") || k == "KEY_FN";
            DrawKeyCap(p, r, look.legend, face, look.darkRow, isKey ? mark_ : SwitchMark::None);
        } else if (StartsWith(k, "FUNC_PROFILE") || k == "FUNC_MACRO" || k == "FUNC_DEFAULT" || k == "CONTROL_CANCEL") {
            DrawTextButton(p, r, face);
        } else if (k == "CONTROL2_APPLY" || k == "CONTROL_OK") {
            DrawTextButton(p, r, face, /*primary=*/true);
        } else if (k == "CONTROL_MENU") {
            DrawIconButton(p, r, Glyph::Menu, face, false);
        } else if (k == "CONTROL_HELP") {
            DrawIconButton(p, r, Glyph::Help, face, false);
        } else if (k == "CONTROL_MINIMIZE") {
            DrawIconButton(p, r, Glyph::Minimise, face, false);
        } else if (k == "CONTROL_CLOSE") {
            DrawIconButton(p, r, Glyph::Close, face, false);
        } else if (k == "CONTROL_Network") {
            DrawIconButton(p, r, Glyph::Globe, face, false);
        } else if (k == "CONTROL_Facebook") {
            DrawIconButton(p, r, Glyph::Facebook, face, false);
        } else if (k == "CONTROL_twitter") {
            DrawIconButton(p, r, Glyph::Twitter, face, false);
        } else if (k == "VORELL_LINK") {
            DrawWordmark(p, r.adjusted(2, 2, -2, -2), face == Face::Checked ? Face::Normal : face);
        } else if (k == "VORELL_VER") {
            // A button (it opens the About box): brighter under the pointer.
            p.setFont(style::UiFont(10));
            p.setPen(face == Face::Hover || face == Face::Pressed ? style::kHover : style::kLegendDim.darker(130));
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, version_);
        } else if (StartsWith(k, "FUNC_REPORT")) {
            static const char* rates[4] = {"1000", "500", "250", "125"};
            // The last character selects the rate: FUNC_REPORT2 gives index 1 and "500". The range
            // test keeps a different ending from reading outside the table.
            const int i = k.back() - '1';
            if (i >= 0 && i < 4) DrawLabelButton(p, r, rates[i], face);
        } else if (k == "LOCK_CAPS" || k == "LOCK_NUM" || k == "LOCK_SCROLL") {
            PaintLock(p, r, k == "LOCK_CAPS" ? "CAPS" : k == "LOCK_NUM" ? "NUM" : "SCRL");
        } else if (k == "LOCK_AB") {
            PaintBank(p, r, face == Face::Hover);
        } else if (k == "FLIP_1" || k == "FLIP_2") {
            DrawIconButton(p, r, Glyph::Swap, face, true);
        }
    }

private:
    // The lamp ends 12 pixels below the top (centre 9, radius 3) and the label starts at 15, so
    // they do not touch. No face is passed in: the lamp is drawn lit in each state.
    static void PaintLock(QPainter& p, const QRectF& r, const char* label) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::kChecked);
        p.drawEllipse(QPointF(r.center().x(), r.top() + 9), 3, 3);
        p.setFont(style::UiFont(8));
        p.setPen(style::kLegendDim);
        p.drawText(QRectF(r.left() - 4, r.top() + 15, r.width() + 8, r.height() - 15), Qt::AlignHCenter | Qt::AlignTop,
                   label);
    }

    // The G-key bank: the normal picture shows bank A lit, the hover picture bank B.
    static void PaintBank(QPainter& p, const QRectF& r, bool bankB) {
        const QRectF top(r.left(), r.top() + 1, r.width(), r.height() / 2 - 1);
        const QRectF bottom(r.left(), r.center().y(), r.width(), r.height() / 2 - 1);
        p.setFont(style::UiFont(10, true));
        for (int i = 0; i < 2; ++i) {
            // Exactly one half is lit: with bankB false the comparison holds for i = 0 (A), with
            // bankB true for i = 1 (B).
            const bool lit = (i == 1) == bankB;
            const QRectF cell = i == 0 ? top : bottom;
            p.setPen(Qt::NoPen);
            p.setBrush(lit ? style::kChecked : style::kCapDark);
            p.drawRoundedRect(cell.adjusted(4, 1, -4, -1), 3, 3);
            p.setPen(lit ? style::kLegend : style::kLegendDim);
            p.drawText(cell, Qt::AlignCenter, i == 0 ? "A" : "B");
        }
    }

    const WindowLayout& layout_;
    QString version_;
    SwitchMark mark_;
    bool linkIcons_;
    QRect panel_;
    QRect plate_;
};

// The arrow frames: each frame lies in Arrow.jpg where its "BUTTONINFO2" key says, over the same background the
// arrow control has in the window, so that the cut face blends in.
QImage RenderArrowFrames(const WindowLayout& layout, const MainWindowPainter& painter) {
    struct Frame {
        const char* key;
        const char* control;
        bool up;
    };
    // The frame number is appended to the first name, so four entries stand for eight keys, such
    // as UP_ARROW_LEFT1 and UP_ARROW_LEFT2.
    const Frame frames[] = {{"UP_ARROW_LEFT", "LEFT_ARROW", true},
                            {"DOWN_ARROW_LEFT", "LEFT_ARROW", false},
                            {"UP_ARROW_RIGHT", "RIGHT_ARROW", true},
                            {"DOWN_ARROW_RIGHT", "RIGHT_ARROW", false}};
    QSize size(1, 1);
    for (const Frame& f : frames)
        for (int n = 1; n <= 2; ++n) {
            const QRect face = layout.Rect(std::string(f.key) + std::to_string(n), "BUTTONINFO2");
            const QRect control = layout.Rect(f.control);
            // Frame positions count from 1, hence the subtraction. A face at x 41 for a control 30
            // wide needs an image at least 40 + 30 = 70 wide; the largest such need over all
            // frames wins.
            size = size.expandedTo(QSize(face.x() - 1 + control.width(), face.y() - 1 + control.height()));
        }
    QImage image(size, QImage::Format_RGB32);
    image.fill(style::kWindowBottom);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Frame& f : frames)
        for (int n = 1; n <= 2; ++n) {
            const QRect face = layout.Rect(std::string(f.key) + std::to_string(n), "BUTTONINFO2");
            const QRect control = layout.Rect(f.control);
            const QRect target(face.x() - 1, face.y() - 1, control.width(), control.height());
            p.save();
            // The clip is set before the translation because it is read in the current
            // coordinates. The shift then brings the control's own spot onto the frame: a control
            // at (500, 300) and a frame at (40, 0) move the background by (-460, -300).
            p.setClipRect(target);
            p.translate(target.topLeft() - control.topLeft());
            painter.PaintChrome(p);
            p.restore();
            // Frame 1 is the resting arrow, frame 2 the highlighted one.
            const QColor c = n == 1 ? style::kLegendDim : style::kHover;
            p.save();
            p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF m = QRectF(target).center();
            // A 30 by 20 control gives d = 4.4, so the arrow is 8.8 wide and 4.4 high before the
            // pen's thickness.
            const qreal d = std::min(target.width(), target.height()) * 0.22;
            if (f.up)
                p.drawPolyline(
                    QPolygonF({m + QPointF(-d, d * 0.5), m + QPointF(0, -d * 0.5), m + QPointF(d, d * 0.5)}));
            else
                p.drawPolyline(
                    QPolygonF({m + QPointF(-d, -d * 0.5), m + QPointF(0, d * 0.5), m + QPointF(d, -d * 0.5)}));
            p.restore();
        }
    return image;
}

}  // namespace

bool WriteMainWindowPictures(const WindowLayout& layout, const QString& outDir, const QString& version) {
    // A key the keyboard picture has no legend for would be left undrawn: refuse rather than ship a hole.
    for (const LayoutControl& c : layout.controls) {
        // Runs before anything is saved, so a missing legend leaves the output folder untouched.
        KeyLook look;
        if ((StartsWith(c.key, "KEY_") || StartsWith(c.key, "FUNC_G")) && !LookUpKey(c.key, look)) {
            std::fprintf(stderr, "skin generator: no legend for %s in %s\n", c.key.c_str(), layout.path.c_str());
            return false;
        }
    }
    const MainWindowPainter painter(layout, version);
    const MainWindowPainter backdrop(layout, version, SwitchMark::None, /*linkIcons=*/false);
    // The results are joined with &=, which does not short-circuit: after one failed save the
    // remaining pictures are still written, and the function returns false.
    bool ok = SavePicture(RenderWindow(layout, backdrop, Face::Normal), outDir + "/" + layout.background);
    ok &= SavePicture(RenderMask(layout.size), outDir + "/" + layout.mask);
    ok &= SavePicture(RenderStatePicture(layout, painter, Face::Normal), outDir + "/main_normal.jpg");
    ok &= SavePicture(RenderStatePicture(layout, painter, Face::Hover), outDir + "/main_over.jpg");
    ok &= SavePicture(RenderStatePicture(layout, painter, Face::Pressed), outDir + "/main_down.jpg");
    // This picture is the checked face of the controls the window marks (assigned keys, the active profile, the
    // chosen report rate) and the disabled face of the others (Apply while nothing is pending).
    ok &= SavePicture(
        RenderStatePicture(layout, painter,
                           [](const LayoutControl& c) { return IsMarkable(c.key) ? Face::Checked : Face::Disabled; }),
        outDir + "/main_disable.jpg");
    const MainWindowPainter off(layout, version, SwitchMark::Off);
    const MainWindowPainter on(layout, version, SwitchMark::On);
    ok &= SavePicture(RenderStatePicture(layout, off, Face::Normal), outDir + "/main_color0.jpg");
    ok &= SavePicture(RenderStatePicture(layout, on, Face::Normal), outDir + "/main_color1.jpg");
    ok &= SavePicture(RenderArrowFrames(layout, painter), outDir + "/Arrow.jpg");
    return ok;
}

}  // namespace tessel::skingen
