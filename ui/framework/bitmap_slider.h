// An image slider: a track with a thumb picture, its position an integer in a range. Every change of the position
// the user makes (a press that moves the thumb, dragging, the release, arrow, page, Home and End keys, the mouse
// wheel one step per notch) is reported with the slider's control id; positions set by the program are not.
#pragma once

#include <QImage>
#include <QWidget>

namespace tessel {

class CBitmapSlider : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapSlider(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return controlId_; }
    // The range; the position is held within it.
    void SetRange(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    // How far Page Up and Page Down move the thumb (held within the range like every move).
    void SetPageStep(int step) { pageStep_ = step; }
    // Sets the position without reporting it.
    void SetPosition(int position);
    int Position() const { return position_; }
    // The thumb picture; an empty picture draws a plain knob.
    void SetThumb(const QImage& thumb);
    const QImage& Thumb() const { return thumb_; }

signals:
    // The user moved the thumb or let go of it: message 0x28D1 with the control id and the new position.
    void PositionReported(int controlId, int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int Clamp(int position) const;
    int PositionAt(int x) const;
    int ThumbWidth() const;
    // Moves the thumb to position (held within the range) and reports it when it changed, or always when
    // reportAlways is set (the release).
    void MoveByUser(int position, bool reportAlways = false);

    int controlId_;
    int minimum_ = 0;
    int maximum_ = 100;
    int pageStep_ = 10;
    int position_ = 0;
    bool dragging_ = false;
    int wheelRemainder_ = 0;
    QImage thumb_;
};

}  // namespace tessel
