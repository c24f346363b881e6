// The skinned push button: it draws no frame of its own but copies its face, per state, out of a full-window
// state surface at the button's own position; optional text in a per-state colour, rotated text, a tooltip,
// a two-face toggle mode and a plain frame mode.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <functional>

namespace tessel {

using ColourRef = uint32_t;  // 0x00BBGGRR

// Which face a drawing uses.
enum class FaceKind { Normal, Hover, Pressed, Disabled, Checked, Alternate1, Alternate2 };

struct ButtonState {
    bool enabled = true;
    bool twoFaceMode = false;
    bool alternateSelector = false;
    bool pressed = false;
    bool hover = false;
    bool checked = false;
};

// First match wins: disabled, two-face mode, pressed, hover, checked, normal.
FaceKind ChooseFace(const ButtonState& state);

// Draw-text flags of the text format (the values the skin and the callers use).
constexpr uint32_t kTextCentre = 0x01;
constexpr uint32_t kTextRight = 0x02;
constexpr uint32_t kTextVCentre = 0x04;
constexpr uint32_t kTextBottom = 0x08;
constexpr uint32_t kTextWordBreak = 0x10;
constexpr uint32_t kTextSingleLine = 0x20;
constexpr uint32_t kDefaultTextFormat = kTextCentre | kTextVCentre | kTextSingleLine;  // 37

class CPngButton : public QAbstractButton {
    Q_OBJECT
public:
    // Called after each drawing with the button and whether the face drawn was the normal face.
    using AfterDrawCallback = std::function<void(CPngButton*, bool normalFace)>;

    explicit CPngButton(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return controlId_; }

    void SetFaces(int x, int y, const QImage* normal, const QImage* hover, const QImage* pressed,
                  const QImage* disabled, const QImage* checked, bool redraw);
    void SetFacesOnly(const QImage* normal, const QImage* hover, const QImage* pressed, const QImage* disabled,
                      const QImage* checked, bool redraw);
    void SetFaceOffset(int x, int y, bool redraw);
    void SetTwoFaceMode(const QImage* alternate1, const QImage* alternate2, bool on, bool selector, bool redraw);
    void SetChecked(bool checked, bool redraw);
    // The percentage is kept for callers that pass one; drawing does not use it.
    void SetFrameMode(ColourRef frameColour, int percentage, bool on);
    void SetTextStyle(bool textOn, int fontSize, const QString& faceName, ColourRef normal, ColourRef hover,
                      ColourRef pressed, ColourRef disabled, ColourRef checked,
                      uint32_t textFormat = kDefaultTextFormat);
    void SetTextOffsets(int left, int right, int top, int bottom);
    void SetEscapement(int tenthsOfDegree, bool bold);
    // A second, small caption in the lower right corner, over the face or the frame (empty: none). The key
    // buttons show with it what a remapped key does.
    void SetSubCaption(const QString& text, ColourRef colour, int pixelSize);
    QString SubCaption() const { return subCaption_; }
    // An empty text does nothing.
    void SetTooltip(const QString& text, bool activate);
    void SetAfterDrawCallback(AfterDrawCallback callback) { afterDraw_ = std::move(callback); }
    // Draws the button now.
    void Draw(bool redraw = true);

    // What the last drawing used.
    const QImage* CurrentFace() const { return currentFace_; }
    FaceKind CurrentFaceKind() const { return currentKind_; }
    QPoint FaceOffset() const { return {faceX_, faceY_}; }
    bool IsHover() const { return hover_; }
    bool IsChecked() const { return checked_; }
    QString TooltipText() const { return tooltipText_; }
    bool TooltipActive() const { return tooltipActive_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    const QImage* SurfaceFor(FaceKind kind) const;
    ColourRef TextColourFor(FaceKind kind) const;
    void DrawText(QPainter& painter, ColourRef colour);
    void DrawSubCaption(QPainter& painter);
    void ShowTooltipNow();

    int controlId_;
    const QImage* faces_[5] = {nullptr, nullptr, nullptr, nullptr,
                               nullptr};  // normal, hover, pressed, disabled, checked
    const QImage* currentFace_ = nullptr;
    FaceKind currentKind_ = FaceKind::Normal;
    const QImage* alternate1_ = nullptr;
    const QImage* alternate2_ = nullptr;
    bool hover_ = false;
    bool checked_ = false;
    bool twoFaceMode_ = false;
    bool alternateSelector_ = false;
    int faceX_ = 0;
    int faceY_ = 0;
    bool textOn_ = false;
    int fontSize_ = 8;
    QString fontFace_ = QStringLiteral("Tahoma Unicode MS");
    ColourRef textColours_[5] = {0, 0, 0, 0, 0};
    uint32_t textFormat_ = kDefaultTextFormat;
    int offsetLeft_ = 0, offsetRight_ = 0, offsetTop_ = 0, offsetBottom_ = 0;
    int escapement_ = 0;
    bool bold_ = false;
    AfterDrawCallback afterDraw_;
    QString tooltipText_;
    QString subCaption_;
    ColourRef subCaptionColour_ = 0;
    int subCaptionPixelSize_ = 0;
    bool tooltipActive_ = false;
    bool frameMode_ = false;
    ColourRef frameColour_ = 0;
    int framePercentage_ = 0;
};

// 0x00BBGGRR to a Qt colour.
QColor ColourFromRef(ColourRef colour);

}  // namespace tessel
