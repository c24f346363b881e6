/*
 * Composes documentation screenshots by imitating on an image what the running program shows. Each
 * page function creates a Composer on the skin's background picture, checks that it loaded, then
 * lays button faces cut from the state pictures over it, adds texts from the language file and
 * sample values, and saves a PNG. The order matters: faces are opaque and would cover text drawn
 * earlier. All helpers share one painter, so the pen, brush and font left by one call are still
 * set in the next. WritePreviews loads the layouts and runs the pages.
 */
#include "tools/skin_generator/preview.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <string>

#include "base/ini_file.h"
#include "tools/skin_generator/control_painter.h"
#include "tools/skin_generator/skin_layout.h"
#include "tools/skin_generator/skin_style.h"

namespace tessel::skingen {

namespace {

// The program's button text colours: normal, checked.
const QColor kTextNormal(0xff, 0xff, 0xff);
const QColor kTextChecked(0x00, 0x64, 0xff);

// The canvas for one screenshot: construct it, check ok(), draw, then call Save once at the end.
// It refers to the caller's layout without copying it, so the layout has to live at least as long.
class Composer {
public:
    Composer(const WindowLayout& layout, const QString& skinDir, const QString& language)
        : layout_(layout),
          skinDir_(skinDir),
          language_(language.toStdString()),
          image_(QImage(skinDir + "/" + layout.background).convertToFormat(QImage::Format_RGB32)),
          p_(&image_) {
        p_.setRenderHint(QPainter::Antialiasing);
        p_.setRenderHint(QPainter::TextAntialiasing);
    }

    // False when the background picture could not be loaded. The painter has nothing to draw on in
    // that case, so the page functions test this before their first drawing call.
    bool ok() const { return !image_.isNull(); }

    // Passes "#Error" as the fallback text, so a key absent from the language file stands out in
    // the screenshot instead of leaving a blank.
    QString Text(const char* key, const char* section = "TEXT") const {
        return QString::fromStdString(ReadIniString(language_, section, key, "#Error"));
    }

    // An image button: its face cut from a state picture, as the program draws it.
    void Face(const std::string& key, const QString& statePicture) {
        // State pictures hold a control one pixel further left and up than its place in the
        // window, hence the two offsets: a control at (120, 40) is read from (119, 39) and drawn
        // at (120, 40). Without them the face would be cut off by one pixel. A picture that does
        // not load gives a null image, which draws nothing, and the preview goes on.
        const QRect r = layout_.Rect(key);
        const QImage state(skinDir_ + "/" + statePicture);
        p_.drawImage(r.topLeft(), state.copy(r.x() - 1, r.y() - 1, r.width(), r.height()));
    }

    // Drawn at the picture's own size, not scaled to the control, so the bitmap has to match the
    // layout. The extension is added here; callers pass the bare name.
    void Picture(const std::string& key, const QString& bmp) {
        const QRect r = layout_.Rect(key);
        p_.drawImage(r.topLeft(), QImage(skinDir_ + "/" + bmp + ".bmp"));
    }

    void Label(const std::string& key, const QString& text, int px = 12, QColor c = QColor(0xe4, 0xe4, 0xe4),
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        // A single character in this range, which covers kana and the common Chinese ideographs,
        // switches the whole text to the CJK font; a plain Latin label keeps the interface font.
        p_.setFont(text.contains(QRegularExpression("[\u3000-\u9fff]")) ? style::CjkFont(px) : style::UiFont(px));
        p_.setPen(c);
        p_.drawText(layout_.Rect(key), align, text);
    }

    void ButtonText(const std::string& key, const QString& text, bool checked = false) {
        Label(key, text, 13, checked ? kTextChecked : kTextNormal, Qt::AlignCenter);
    }

    // A drop-down list standing in for the program's combo box.
    void Combo(const std::string& key, const QString& text, const QColor& swatch = QColor()) {
        // A valid swatch replaces the text, and the default QColor() is invalid and therefore
        // selects the text. Both leave 24 pixels free on the right, where the arrow is centred 12
        // pixels from the edge.
        const QRectF r = layout_.Rect(key);
        DrawInset(p_, r);
        if (swatch.isValid()) {
            p_.setPen(Qt::NoPen);
            p_.setBrush(swatch);
            p_.drawRoundedRect(r.adjusted(5, 5, -24, -5), 3, 3);
        } else {
            p_.setFont(style::UiFont(12));
            p_.setPen(style::kLegend);
            p_.drawText(r.adjusted(9, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        p_.setPen(QPen(style::kLegendDim, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF m(r.right() - 12, r.center().y());
        p_.drawPolyline(QPolygonF({m + QPointF(-4, -2), m + QPointF(0, 2), m + QPointF(4, -2)}));
    }

    // position runs from 0 to 5, and thumb is the number that names the thumb's bitmap. The track
    // is inset by 11 at both ends so that a 22-pixel thumb stays inside the control. For a control
    // from x 100 to 222 the track runs from 111 to 211, and position 4 puts the thumb's centre at
    // 111 + 100 * 4 / 5 = 191.
    void Slider(const std::string& key, int position, int thumb) {
        const QRectF r = layout_.Rect(key);
        const qreal left = r.left() + 11, right = r.right() - 11, y = r.center().y();
        p_.setPen(QPen(style::kPlate, 4, Qt::SolidLine, Qt::RoundCap));
        p_.drawLine(QPointF(left, y), QPointF(right, y));
        const qreal x = left + (right - left) * position / 5.0;
        p_.setPen(QPen(style::kHover, 4, Qt::SolidLine, Qt::RoundCap));
        p_.drawLine(QPointF(left, y), QPointF(x, y));
        p_.drawImage(QPointF(x - 11, y - 11), QImage(skinDir_ + "/" + QString::number(thumb) + ".bmp"));
    }

    void Edit(const std::string& key, const QString& text) {
        const QRectF r = layout_.Rect(key);
        DrawInset(p_, r);
        p_.setFont(style::UiFont(12));
        p_.setPen(style::kLegend);
        p_.drawText(r.adjusted(8, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    // Gives the pages direct access for lists and check boxes. It is the same painter the helpers
    // use, so set pen, brush and font again after calling one of them.
    QPainter& painter() { return p_; }
    const WindowLayout& layout() const { return layout_; }

    // Ends the painter first so that nothing is still drawing on the image while it is written. No
    // drawing call may follow.
    bool Save(const QString& path) {
        p_.end();
        return image_.save(path, "PNG");
    }

private:
    const WindowLayout& layout_;
    QString skinDir_;
    std::string language_;
    // Must stay declared before p_: members are constructed in this order, and the painter opens
    // on this image. Destruction runs in reverse, so the painter goes before the image it points
    // to.
    QImage image_;
    QPainter p_;
};

// Draws the same window twice over, with the lighting panel's effect controls shown or hidden
// according to open. That flag also picks the panel switch's picture and the file name, so the two
// results do not overwrite each other.
bool MainWindow(const WindowLayout& layout, const QString& skinDir, const QString& lang, const QString& out,
                bool open) {
    Composer c(layout, skinDir, lang);
    if (!c.ok()) return false;
    // Marked controls show the checked face: profile 1, report rate 1 and a few assigned keys.
    for (const char* key : {"FUNC_PROFILE1", "FUNC_REPORT1", "KEY_011", "KEY_01E", "KEY_01F", "KEY_020", "FUNC_G1"})
        c.Face(key, "main_disable.jpg");
    c.Face("CONTROL2_APPLY", "main_normal.jpg");
    // The link buttons draw their icons (the background leaves them out); the installation has all three addresses.
    for (const char* key : {"CONTROL_Network", "CONTROL_Facebook", "CONTROL_twitter"}) c.Face(key, "main_normal.jpg");
    // Captions follow the faces, since a face pasted later would hide its caption. Only profile 1
    // uses the checked text colour, matching the checked face it was given above.
    c.ButtonText("FUNC_PROFILES", c.Text("DEFAULT_PROFILE_NAME"));
    c.ButtonText("FUNC_PROFILE1", c.Text("PROFILE_1"), true);
    c.ButtonText("FUNC_PROFILE2", c.Text("PROFILE_2"));
    c.ButtonText("FUNC_PROFILE3", c.Text("PROFILE_3"));
    c.ButtonText("FUNC_MACRO", c.Text("PROFILE_MACRO"));
    c.ButtonText("FUNC_DEFAULT", c.Text("PROFILE_DEFAULT"));
    c.ButtonText("CONTROL2_APPLY", c.Text("PROFILE_APPLY"));
    c.ButtonText("CONTROL_OK", c.Text("PROFILE_OK"));
    c.ButtonText("CONTROL_CANCEL", c.Text("PROFILE_CANCLE"));
    c.Label("CONTROL_UsbStatic", c.Text("Usb", "LIGHT"), 11, style::kLegendDim, Qt::AlignRight | Qt::AlignVCenter);
    c.Label("CONTROL_DengStatic", c.Text("Deng", "LIGHT"), 14, style::kLegend);
    c.Picture("CONTROL_DengStaPic", open ? "dengdown" : "dengup");
    for (int i = 1; i <= 8; ++i) c.Picture("CONTROL_Color" + std::to_string(i), QString("Color%1").arg(i));
    c.Edit("COLOR_R", "235");
    c.Edit("COLOR_G", "99");
    c.Edit("COLOR_B", "30");
    // These controls lie in the layout in both cases; leaving them undrawn is what makes the panel
    // look closed.
    if (open) {
        c.Combo("CONTROL_XGcombox", c.Text("10", "MODE"));
        c.Label("CONTROL_LightStatic", c.Text("Light", "LIGHT"), 12, style::kLegendDim);
        c.Slider("CONTROL_LightSlider", 4, 4);
        c.Label("CONTROL_SpeedStatic", c.Text("Speed", "LIGHT"), 12, style::kLegendDim);
        c.Slider("CONTROL_SpeedSlider", 2, 12);
        // Breathing: colour button and multicolour switch.
        c.Label("CONTROL_HXysStatic", c.Text("Color", "LIGHT"), 12, style::kLegendDim);
        // The text is empty because the valid colour makes Combo draw a swatch instead.
        c.Combo("CONTROL_HXysButton", "", QColor(0, 126, 255));
        c.Picture("CONTROL_HXsjsStaPic", "sjsup");
        c.Label("CONTROL_HXsjsStatic", c.Text("DC", "LIGHT"), 12, style::kLegendDim);
    }
    return c.Save(out + (open ? "/main_open.png" : "/main_closed.png"));
}

// What every page of the composite editor shows: the page tabs, the window buttons and the key heading, with
// the faces of that page's state picture.
void EditorFrame(Composer& c, const char* pageFaces) {
    // Both pages get these controls from here, each with its own state picture, so the selected
    // tab can differ. The Apply button receives only its face; its caption is left to the page
    // functions, which must add it after this call.
    for (const char* key :
         {"CONTROL_TITLE", "CONTROL_MASK", "CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA", "CONTROL_FUNCTION",
          "CONTROL_OSK", "CONTROL_CLEAR", "CONTROL_OK", "CONTROL_CANCEL", "CONTROL_APPLY"})
        c.Face(key, pageFaces);
    c.ButtonText("CONTROL_KEY", c.Text("SINGLE_KEY"));
    c.ButtonText("CONTROL_MACRO", c.Text("MACRO_SETTING"));
    c.ButtonText("CONTROL_MEDIA", c.Text("MULTI_MEDIA"));
    c.ButtonText("CONTROL_FUNCTION", c.Text("FUNCTION_KEY"));
    c.ButtonText("CONTROL_OK", c.Text("MACRO_OK"));
    c.ButtonText("CONTROL_CANCEL", c.Text("MACRO_CANCLE"));
    c.Label("KEY_SETTING", c.Text("KEY_SETTING_TISHI"));
}

bool Composite(const WindowLayout& layout, const QString& skinDir, const QString& lang, const QString& out) {
    Composer c(layout, skinDir, lang);
    if (!c.ok()) return false;
    EditorFrame(c, "macro_normal.jpg");
    for (const char* key :
         {"FUNC_MACRO_ADD", "FUNC_MACRO_DELETE", "FUNC_MACRO_RECORD", "FUNC_MACRO_DELETE2", "FUNC_MACRO_CLEAR",
          "FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP", "FUNC_MACRO_DOWN", "FUNC_MACRO_DOWN_BOTTOM"})
        c.Face(key, "macro_normal.jpg");
    c.ButtonText("CONTROL_APPLY", c.Text("PROFILE_APPLY"));
    c.Label("MARCO_NAME_SETTING", c.Text("MACRO_NAME_SETTING"), 12, style::kLegendDim);
    c.Combo("FUNC_MACRO_LIST", c.Text("MACRO_NEW_PREFIX") + "1");
    // Pairs each button with the language key of its caption. The faces were pasted in the loop
    // above, so a button added here needs an entry there too.
    for (const auto& [key, text] :
         std::initializer_list<std::pair<const char*, const char*>>{{"FUNC_MACRO_RECORD", "A_RECORD"},
                                                                    {"FUNC_MACRO_DELETE2", "A_DELETE"},
                                                                    {"FUNC_MACRO_CLEAR", "A_CLEAR"},
                                                                    {"FUNC_MACRO_UP_TOP", "A_TOP"},
                                                                    {"FUNC_MACRO_UP", "A_UP"},
                                                                    {"FUNC_MACRO_DOWN", "A_DOWN"},
                                                                    {"FUNC_MACRO_DOWN_BOTTOM", "A_BOTTOM"}})
        c.ButtonText(key, c.Text(text));
    // The step list with a recorded "Ctrl+C".
    const QRectF list = layout.Rect("FUNC_MACRO_LIST2");
    DrawInset(c.painter(), list);
    QPainter& p = c.painter();
    // Left edges of the key, action and delay columns. A list at x 20 and 400 wide gives 30, 220
    // and 308.
    const qreal col[3] = {list.left() + 10, list.left() + list.width() * 0.5, list.left() + list.width() * 0.72};
    p.setFont(style::UiFont(11, true));
    p.setPen(style::kLegendDim);
    const QString heads[3] = {c.Text("MACRO_KEYS_TISHI"), c.Text("MACRO_ACTION_TISHI"), c.Text("MACRO_DELAY_MS")};
    for (int i = 0; i < 3; ++i) p.drawText(QPointF(col[i], list.top() + 18), heads[i]);
    // Presses and releases are nested as on a real keyboard: Ctrl goes down first and comes up
    // last. The down arrow marks a press; the up arrow, indented by two spaces, marks a release.
    const struct {
        const char* key;
        const char* action;
        int delay;
    } rows[] = {{"IDS_KEYBOARD_LCTRL", "\u2193", 40},
                {"IDS_KEYBOARD_C", "\u2193", 90},
                {"IDS_KEYBOARD_C", "  \u2191", 30},
                {"IDS_KEYBOARD_LCTRL", "  \u2191", 0}};
    p.setFont(style::UiFont(12));
    for (int i = 0; i < 4; ++i) {
        // y is the text baseline, not the top of the row. With the list's top at 100 the rows sit
        // at 140, 162, 184 and 206. The selection band of the second row covers 147 to 168, so at
        // 21 high it fits the 22-pixel row spacing.
        const qreal y = list.top() + 40 + i * 22;
        if (i == 1) {
            // Filled before the row's texts are drawn, otherwise the band would cover them.
            p.fillRect(QRectF(list.left() + 2, y - 15, list.width() - 4, 21), style::kChecked.darker(230));
        }
        p.setPen(style::kLegend);
        p.drawText(QPointF(col[0], y), c.Text(rows[i].key));
        p.drawText(QPointF(col[1], y), QString::fromUtf8(rows[i].action));
        p.drawText(QPointF(col[2], y), QString::number(rows[i].delay));
    }
    c.Label("FUNC_MACRO_CYCLES_PROMPT", c.Text("MACRO_CYCLES"), 12, style::kLegendDim);
    c.Edit("FUNC_MACRO_CYCLES", "1");
    const QRectF check = layout.Rect("FUNC_MACRO_RECORD_DELAY");
    // The calls above changed the shared pen, so it is set anew. The plain plate colour inside
    // shows the box unticked.
    p.setPen(QPen(style::kLegendDim, 1.5));
    p.setBrush(style::kPlate);
    p.drawRoundedRect(check.adjusted(2, 2, -2, -2), 3, 3);
    c.Label("FUNC_MACRO_RECORD_DELAY2", c.Text("RECORD_DELAY"), 12, style::kLegendDim);
    return c.Save(out + "/composite.png");
}

// The single-key page: the key picked by pressing it, or a mouse action.
bool CompositeKeyPage(const WindowLayout& layout, const QString& skinDir, const QString& lang, const QString& out) {
    Composer c(layout, skinDir, lang);
    if (!c.ok()) return false;
    EditorFrame(c, "key_normal.jpg");
    c.Label("TISHI_SINGLE_STATIC", c.Text("SINGLE_STATIC"), 12, style::kLegendDim, Qt::AlignLeft | Qt::AlignTop);
    QPainter& p = c.painter();
    for (const char* box : {"FUNC_KEY_RADIO_KB", "FUNC_KEY_RADIO_MOU"}) {
        const QRectF r = layout.Rect(box);
        // Converted to std::string so that the characters are compared; comparing two const char
        // pointers would compare addresses.
        const bool checked = std::string(box) == "FUNC_KEY_RADIO_KB";
        p.setPen(QPen(checked ? style::kChecked : style::kLegendDim, 1.5));
        p.setBrush(checked ? style::kChecked : style::kPlate);
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 3, 3);
    }
    c.Label("FUNC_KEY_RADIO_KB_STATIC", c.Text("IDS_MACRO_KB_KEY"));
    c.Edit("FUNC_KEY_INPUT", c.Text("IDS_KEYBOARD_F5"));
    c.Label("FUNC_KEY_RADIO_MOU_STATIC", c.Text("IDS_MACRO_MOU_KEY"));
    c.Combo("FUNC_MOUSE_SELECT", c.Text("IDS_KEYBOARD_MOU_LEFT"));
    c.ButtonText("CONTROL_APPLY", c.Text("PROFILE_APPLY"));
    return c.Save(out + "/composite_key.png");
}

bool Profile(const WindowLayout& layout, const QString& skinDir, const QString& lang, const QString& out) {
    Composer c(layout, skinDir, lang);
    if (!c.ok()) return false;
    for (const char* key : {"FUNC_ADD", "FUNC_LOAD", "FUNC_DELETE", "CONTROL2_APPLY", "CONTROL_OK", "CONTROL_CANCEL"})
        c.Face(key, "Profile_normal.jpg");
    QPainter& p = c.painter();
    const QRectF list = layout.Rect("PROGRAM_LIST");
    p.setFont(style::UiFont(11, true));
    p.setPen(style::kLegendDim);
    // Fixed offsets from the list's left edge for the tick, name and folder columns, not shares of
    // its width as in the macro list.
    const qreal cols[3] = {list.left() + 10, list.left() + 70, list.left() + 190};
    const char* heads[3] = {"\u2713", "Name", "Folder"};
    // The tick is a UTF-8 byte sequence, so the headings are decoded explicitly.
    for (int i = 0; i < 3; ++i) p.drawText(QPointF(cols[i], list.top() + 20), QString::fromUtf8(heads[i]));
    DrawSeparator(p, int(list.left()) + 2, int(list.right()) - 2, int(list.top()) + 28);
    p.setFont(style::UiFont(12));
    const char* names[3] = {"$Profile0", "Work", "Shooter"};
    for (int i = 0; i < 3; ++i) {
        // Baselines 24 pixels apart: a list top of 100 gives 150, 174 and 198. The first row is
        // both selected and ticked, and its band runs from 16 above the baseline to 6 below,
        // leaving two pixels to the next row's band area.
        const qreal y = list.top() + 50 + i * 24;
        if (i == 0) p.fillRect(QRectF(list.left() + 2, y - 16, list.width() - 4, 22), style::kChecked.darker(230));
        p.setPen(QPen(style::kLegendDim, 1.4));
        p.setBrush(i == 0 ? style::kChecked : style::kPlate);
        p.drawRoundedRect(QRectF(cols[0], y - 12, 14, 14), 3, 3);
        p.setPen(style::kLegend);
        p.drawText(QPointF(cols[1], y), names[i]);
        p.drawText(QPointF(cols[2], y), i == 0 ? "~/.local/share/Morvane/" : "~/Documents/Tessel/");
    }
    return c.Save(out + "/profile.png");
}

bool Update(const WindowLayout& layout, const QString& skinDir, const QString& lang, const QString& out) {
    Composer c(layout, skinDir, lang);
    if (!c.ok()) return false;
    for (const char* key : {"CONTROL_OPENButton", "CONTROL_BACKUPButton", "CONTROL_UPButton", "CONTROL_CUPButton"})
        c.Face(key, "update_normal.jpg");
    // The file name is sample text written here, so this page does not change with the language
    // file.
    c.Label("CONTROL_UPStatic", "Package/firmware-updater-1.4.exe", 12, style::kLegend);
    return c.Save(out + "/update.png");
}

}  // namespace

// The layouts should be the ones the skin was generated from, because the faces are cut out of its
// pictures at the layout's coordinates.
bool WritePreviews(const QString& layoutDir, const QString& skinDir, const QString& languageFile,
                   const QString& outDir) {
    const WindowLayout main = LoadWindowLayout((layoutDir + "/Main.ini").toStdString());
    const WindowLayout composite = LoadWindowLayout((layoutDir + "/Composite.ini").toStdString());
    const WindowLayout profile = LoadWindowLayout((layoutDir + "/Profile.ini").toStdString());
    const WindowLayout update = LoadWindowLayout((layoutDir + "/UpdateDlg.ini").toStdString());
    // All four layouts are checked before the first page is drawn, so a bad layout produces no
    // screenshots at all.
    if (!main.ok || !composite.ok || !profile.ok || !update.ok) return false;
    // As &= evaluates its right side regardless, a page that fails does not stop the later ones;
    // the result is true only if all six were saved.
    bool ok = MainWindow(main, skinDir, languageFile, outDir, false);
    ok &= MainWindow(main, skinDir, languageFile, outDir, true);
    ok &= Composite(composite, skinDir, languageFile, outDir);
    ok &= CompositeKeyPage(composite, skinDir, languageFile, outDir);
    ok &= Profile(profile, skinDir, languageFile, outDir);
    ok &= Update(update, skinDir, languageFile, outDir);
    return ok;
}

}  // namespace tessel::skingen
