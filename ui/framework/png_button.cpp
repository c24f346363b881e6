/*
 * Paints a skinned button and tracks the state that selects its look. Setters store faces, colours
 * and flags; a repaint then gathers them into a ButtonState, ChooseFace picks one kind, and that
 * kind selects both the surface to copy from and the text colour. The surfaces are borrowed
 * pointers, so their owner must keep them alive while the button can still paint. Setters with a
 * redraw argument can be called with false to batch several changes before one final Draw.
 */
#include "ui/framework/png_button.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace tessel {

namespace {

// Indexes shared by faces_ and textColours_; both arrays must keep this order.
constexpr int kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3, kChecked = 4;
constexpr double kPi = 3.1415927;
constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 956;
constexpr int kMaxButtonText = 259;  // the button's text is read into a buffer of 260 characters
constexpr int kSubCaptionPlateAlpha = 170;  // the second caption's plate: dark, the face still showing through

// Centre wins over right when both are set. Vertical flags count only for single-line text, and
// word break only without it: 0x25 gives centred both ways, while 0x16 gives right, top and
// wrapped.
int AlignmentFromFormat(uint32_t format) {
    int align = 0;
    if (format & kTextCentre)
        align |= Qt::AlignHCenter;
    else if (format & kTextRight)
        align |= Qt::AlignRight;
    else
        align |= Qt::AlignLeft;
    if (format & kTextSingleLine) {
        if (format & kTextVCentre)
            align |= Qt::AlignVCenter;
        else if (format & kTextBottom)
            align |= Qt::AlignBottom;
        else
            align |= Qt::AlignTop;
    } else {
        align |= Qt::AlignTop;
        if (format & kTextWordBreak) align |= Qt::TextWordWrap;
    }
    return align;
}

}  // namespace

// Red sits in the low byte, the reverse of Qt's QRgb: 0x000082FF becomes red 255, green 130, blue
// 0. The top byte is ignored.
QColor ColourFromRef(ColourRef colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

FaceKind ChooseFace(const ButtonState& s) {
    if (!s.enabled) return FaceKind::Disabled;
    // Tested before pressed and hover, so a two-face button looks the same under the pointer; only
    // the selector changes its face.
    if (s.twoFaceMode) return s.alternateSelector ? FaceKind::Alternate2 : FaceKind::Alternate1;
    if (s.pressed) return FaceKind::Pressed;
    if (s.hover) return FaceKind::Hover;
    if (s.checked) return FaceKind::Checked;
    return FaceKind::Normal;
}

CPngButton::CPngButton(QWidget* parent, int controlId) : QAbstractButton(parent), controlId_(controlId) {
    setAttribute(Qt::WA_Hover, true);
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void CPngButton::SetFaces(int x, int y, const QImage* normal, const QImage* hover, const QImage* pressed,
                          const QImage* disabled, const QImage* checked, bool redraw) {
    faceX_ = x;
    faceY_ = y;
    // Passes false so that the hover and pressed states are reset before the single repaint below.
    SetFacesOnly(normal, hover, pressed, disabled, checked, false);
    // Only enterEvent sets this again, so a pointer already resting on the button shows no hover
    // until it leaves and returns.
    hover_ = false;
    setDown(false);
    if (redraw) Draw();
}

void CPngButton::SetFacesOnly(const QImage* normal, const QImage* hover, const QImage* pressed, const QImage* disabled,
                              const QImage* checked, bool redraw) {
    faces_[kNormal] = normal;
    faces_[kHover] = hover;
    faces_[kPressed] = pressed;
    faces_[kDisabled] = disabled;
    faces_[kChecked] = checked;
    if (redraw) Draw();
}

void CPngButton::SetFaceOffset(int x, int y, bool redraw) {
    faceX_ = x;
    faceY_ = y;
    if (redraw) Draw();
}

// Both alternate pointers are replaced even when the mode is being switched off.
void CPngButton::SetTwoFaceMode(const QImage* alternate1, const QImage* alternate2, bool on, bool selector,
                                bool redraw) {
    alternate1_ = alternate1;
    alternate2_ = alternate2;
    twoFaceMode_ = on;
    alternateSelector_ = selector;
    if (redraw) Draw();
}

void CPngButton::SetChecked(bool checked, bool redraw) {
    checked_ = checked;
    if (redraw) Draw();
}

void CPngButton::SetFrameMode(ColourRef frameColour, int percentage, bool on) {
    frameColour_ = frameColour;
    framePercentage_ = percentage;
    frameMode_ = on;
    Draw();
}

void CPngButton::SetTextStyle(bool textOn, int fontSize, const QString& faceName, ColourRef normal, ColourRef hover,
                              ColourRef pressed, ColourRef disabled, ColourRef checked, uint32_t textFormat) {
    textOn_ = textOn;
    fontSize_ = fontSize;
    fontFace_ = faceName;
    textColours_[kNormal] = normal;
    textColours_[kHover] = hover;
    textColours_[kPressed] = pressed;
    textColours_[kDisabled] = disabled;
    textColours_[kChecked] = checked;
    textFormat_ = textFormat;
    update();
}

void CPngButton::SetTextOffsets(int left, int right, int top, int bottom) {
    offsetLeft_ = left;
    offsetRight_ = right;
    offsetTop_ = top;
    offsetBottom_ = bottom;
    update();
}

void CPngButton::SetEscapement(int tenthsOfDegree, bool bold) {
    escapement_ = tenthsOfDegree;
    bold_ = bold;
    update();
}

void CPngButton::SetTooltip(const QString& text, bool activate) {
    // An old tooltip therefore stays in place; to silence it, pass a text with activate false.
    if (text.isEmpty()) return;
    tooltipText_ = text;
    tooltipActive_ = activate;
    setToolTip(activate ? text : QString());
    // With -1 Qt derives the display time from the length of the text.
    setToolTipDuration(-1);
}

void CPngButton::Draw(bool redraw) {
    // repaint() paints at once while update() only queues, so for a visible button CurrentFace()
    // is already up to date on return.
    if (redraw) repaint();
}

const QImage* CPngButton::SurfaceFor(FaceKind kind) const {
    switch (kind) {
        case FaceKind::Normal: return faces_[kNormal];
        case FaceKind::Hover: return faces_[kHover];
        case FaceKind::Pressed: return faces_[kPressed];
        case FaceKind::Disabled: return faces_[kDisabled];
        case FaceKind::Checked: return faces_[kChecked];
        case FaceKind::Alternate1: return alternate1_;
        case FaceKind::Alternate2: return alternate2_;
    }
    return nullptr;
}

ColourRef CPngButton::TextColourFor(FaceKind kind) const {
    switch (kind) {
        case FaceKind::Hover: return textColours_[kHover];
        case FaceKind::Pressed: return textColours_[kPressed];
        case FaceKind::Disabled: return textColours_[kDisabled];
        case FaceKind::Checked: return textColours_[kChecked];
        // Normal and both alternate faces share the normal text colour.
        default: return textColours_[kNormal];
    }
}

void CPngButton::paintEvent(QPaintEvent*) {
    ButtonState state;
    state.enabled = isEnabled();
    state.twoFaceMode = twoFaceMode_;
    state.alternateSelector = alternateSelector_;
    state.pressed = isDown();
    state.hover = hover_;
    state.checked = checked_;
    const FaceKind kind = ChooseFace(state);
    const QImage* face = SurfaceFor(kind);

    QPainter painter(this);
    if (frameMode_) {
        painter.setPen(QPen(ColourFromRef(frameColour_), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel pen straddles the rectangle's edge, so the rectangle is inset to keep the
        // frame inside. At width 40 it runs from 1 to 38, and the stroke covers pixels 0 to 39.
        painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 1, height() - 1)).adjusted(0, 0, -1, -1));
    } else if (face != nullptr && !face->isNull()) {
        // The source starts one pixel left of and above the face offset: offset (50, 30) on a
        // 100x20 button copies 100x20 pixels from (49, 29).
        painter.drawImage(QPoint(0, 0), *face, QRect(faceX_ - 1, faceY_ - 1, width(), height()));
    }
    // Recorded even in frame mode, where the face is chosen but not drawn.
    currentFace_ = face;
    currentKind_ = kind;
    if (textOn_) DrawText(painter, TextColourFor(kind));
    if (!subCaption_.isEmpty()) DrawSubCaption(painter);
    // Ended before the callback, so no painter is active on the button while the callback runs.
    painter.end();
    // This compares pointers, so a button using one surface for several states reports true for
    // all of them.
    if (afterDraw_) afterDraw_(this, face == faces_[kNormal]);
}

void CPngButton::SetSubCaption(const QString& text, ColourRef colour, int pixelSize) {
    // Setting the same caption again costs no repaint.
    if (text == subCaption_ && colour == subCaptionColour_ && pixelSize == subCaptionPixelSize_) return;
    subCaption_ = text;
    subCaptionColour_ = colour;
    subCaptionPixelSize_ = pixelSize;
    update();
}

// Drawn on a dark plate so that it reads over any face; cut to the button's width.
void CPngButton::DrawSubCaption(QPainter& painter) {
    QFont font(fontFace_);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, subCaptionPixelSize_));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // The 2 pixels held back here return as the plate's side padding, so the plate never exceeds
    // the button. A 30-pixel label on a 60-pixel button gives a plate 32 wide starting at x = 28.
    const QString label = metrics.elidedText(subCaption_, Qt::ElideRight, width() - 2);
    const int w = std::min(width(), metrics.horizontalAdvance(label) + 2);
    const int h = std::min(height(), metrics.height());
    const QRect plate(width() - w, height() - h, w, h);
    painter.fillRect(plate, QColor(0, 0, 0, kSubCaptionPlateAlpha));
    painter.setPen(ColourFromRef(subCaptionColour_));
    painter.drawText(plate, Qt::AlignCenter, label);
}

void CPngButton::DrawText(QPainter& painter, ColourRef colour) {
    const QString label = text().left(kMaxButtonText);
    QFont font(fontFace_);
    font.setStyleHint(QFont::SansSerif);
    // Converts points to pixels, rounding down: 8 points at 96 dpi give 10. The minimum of 1 is
    // needed because Qt rejects a pixel size of zero or less.
    font.setPixelSize(std::max(1, fontSize_ * logicalDpiY() / 72));
    font.setWeight(static_cast<QFont::Weight>(bold_ ? kBoldWeight : kNormalWeight));
    painter.setFont(font);
    painter.setPen(ColourFromRef(colour));
    painter.setBackgroundMode(Qt::TransparentMode);

    // Offsets are added to the edges, so a positive right or bottom offset reaches past the button
    // and a negative one pulls in. Width 100 with left 10 and right -5 spans 10 to 94, 85 pixels.
    QRect r(QPoint(offsetLeft_, offsetTop_), QPoint(width() + offsetRight_ - 1, height() + offsetBottom_ - 1));
    const int align = AlignmentFromFormat(textFormat_);
    if (escapement_ == 0) {
        painter.drawText(r, align, label);
        return;
    }
    // Rotated text: counter-clockwise by the escapement. With bold on it is centred in the rectangle,
    // otherwise it turns about the rectangle's text origin.
    const double a = escapement_ / 10.0 * kPi / 180.0;
    const QFontMetrics metrics(font);
    const int cx = metrics.horizontalAdvance(label);
    const int cy = metrics.height();
    painter.save();
    if (bold_) {
        painter.translate(r.center());
        // Qt turns clockwise for positive angles, hence the minus sign.
        painter.rotate(-escapement_ / 10.0);
        painter.drawText(QRect(-cx / 2 - 1, -cy / 2, cx + 2, cy), Qt::AlignCenter, label);
    } else {
        // drawText at a point places the baseline there, so the origin moves down by the text
        // height times the cosine: height 20 at 45 degrees gives 14, and at 90 degrees 0.
        painter.translate(r.left(), r.top() + static_cast<int>(cy * std::cos(a)));
        painter.rotate(-escapement_ / 10.0);
        painter.drawText(QPoint(0, 0), label);
    }
    painter.restore();
}

void CPngButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    ShowTooltipNow();
    QAbstractButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CPngButton::ShowTooltipNow() {
    // Shown on entry, without waiting for Qt's usual tooltip delay.
    if (tooltipActive_ && !tooltipText_.isEmpty()) QToolTip::showText(QCursor::pos(), tooltipText_, this);
}

// A double-click counts as a second press, so two quick clicks give two clicks.
void CPngButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// The whole rectangle takes clicks, including places where the face or frame draws nothing.
bool CPngButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace tessel
