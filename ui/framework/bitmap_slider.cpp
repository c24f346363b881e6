/*
 * Maps an integer position to a thumb on a horizontal track and back. Mouse, key and wheel
 * handlers work out a target and hand it to MoveByUser, which clamps, repaints and emits
 * PositionReported; SetRange and SetPosition write position_ directly and so stay silent.
 * PositionAt and paintEvent are inverse mappings and must agree on the travel, the widget width
 * less the thumb width.
 */
#include "ui/framework/bitmap_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace tessel {

namespace {

constexpr int kWheelNotch = 120;  // angle delta of one notch of the mouse wheel
constexpr int kTrackHeight = 4;
constexpr int kDefaultThumbWidth = 16;
const QColor kTrackColour(0x30, 0x34, 0x3b);
const QColor kKnobColour(0xe8, 0xe8, 0xe8);

}  // namespace

CBitmapSlider::CBitmapSlider(QWidget* parent, int controlId) : QWidget(parent), controlId_(controlId) {
    setFocusPolicy(Qt::StrongFocus);
}

void CBitmapSlider::SetRange(int minimum, int maximum) {
    // Sorting the bounds keeps minimum_ <= maximum_, which std::clamp requires.
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    // Narrowing 0..100 to 0..50 pulls a position of 80 to 50 without a signal.
    position_ = Clamp(position_);
    update();
}

void CBitmapSlider::SetPosition(int position) {
    position_ = Clamp(position);
    update();
}

void CBitmapSlider::SetThumb(const QImage& thumb) {
    thumb_ = thumb;
    update();
}

int CBitmapSlider::Clamp(int position) const { return std::clamp(position, minimum_, maximum_); }

int CBitmapSlider::ThumbWidth() const { return thumb_.isNull() ? kDefaultThumbWidth : thumb_.width(); }

// The position whose thumb centre lies nearest to x.
int CBitmapSlider::PositionAt(int x) const {
    const int travel = width() - ThumbWidth();
    // Without this exit, a widget no wider than its thumb would lead to a division by zero below.
    if (travel <= 0 || maximum_ == minimum_) return minimum_;
    const int offset = std::clamp(x - ThumbWidth() / 2, 0, travel);
    const int span = maximum_ - minimum_;
    // Adding half the travel rounds to the nearest position: width 116 and thumb 16 give travel
    // 100, so with range 0..10, x = 34 gives offset 26 and (260 + 50) / 100 = 3.
    return minimum_ + (offset * span + travel / 2) / travel;
}

void CBitmapSlider::MoveByUser(int position, bool reportAlways) {
    const int next = Clamp(position);
    const bool changed = next != position_;
    position_ = next;
    if (changed) update();
    if (changed || reportAlways) emit PositionReported(controlId_, position_);
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int thumbWidth = ThumbWidth();
    const int travel = std::max(0, width() - thumbWidth);
    // An empty range would divide by zero; with a span of 1 the thumb rests at the left end.
    const int span = std::max(1, maximum_ - minimum_);
    const int left = travel * (position_ - minimum_) / span;
    // The track starts half a thumb in, so its ends lie under the thumb's centre at minimum and
    // maximum.
    painter.fillRect(QRect(thumbWidth / 2, (height() - kTrackHeight) / 2, travel, kTrackHeight), kTrackColour);
    if (!thumb_.isNull()) {
        painter.drawImage(QPoint(left, (height() - thumb_.height()) / 2), thumb_);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(kKnobColour);
        painter.setPen(Qt::NoPen);
        const int side = std::min(thumbWidth, height());
        painter.drawEllipse(QRect(left, (height() - side) / 2, side, side));
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    MoveByUser(PositionAt(event->position().toPoint().x()));
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) MoveByUser(PositionAt(event->position().toPoint().x()));
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    // Reported even when unchanged, so a listener learns that the drag has ended.
    MoveByUser(PositionAt(event->position().toPoint().x()), true);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: MoveByUser(position_ - 1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: MoveByUser(position_ + 1); break;
        case Qt::Key_PageUp: MoveByUser(position_ - pageStep_); break;
        case Qt::Key_PageDown: MoveByUser(position_ + pageStep_); break;
        case Qt::Key_Home: MoveByUser(minimum_); break;
        case Qt::Key_End: MoveByUser(maximum_); break;
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// One step per notch; turning the wheel away from the user moves the thumb towards the minimum, as the keys
// Up and Left do.
void CBitmapSlider::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels send fractions of a notch, which add up here: two deltas of 60 make one
    // step. A delta of -150 moves the position up by one and leaves -30 for the next event.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / kWheelNotch;
    wheelRemainder_ -= notches * kWheelNotch;
    if (notches != 0) MoveByUser(position_ - notches);
    event->accept();
}

}  // namespace tessel
