#include "ui/framework/picture_static.h"

#include <QMouseEvent>
#include <QPainter>

namespace tessel {

CPictureStatic::CPictureStatic(QWidget* parent, int controlId) : QWidget(parent), controlId_(controlId) {}

void CPictureStatic::SetPicture(const QString& name, const QImage& picture) {
    name_ = name;
    picture_ = picture;
    update();
}

void CPictureStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_.isNull()) painter.drawImage(QPoint(0, 0), picture_);
}

// A click is a press and release of the left button inside the control.
void CPictureStatic::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked(controlId_);
    QWidget::mouseReleaseEvent(event);
}

}  // namespace tessel
