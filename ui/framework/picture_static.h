// A picture control that the user can click: it shows one named picture at a time (the name is kept so the
// window can tell which one is shown) and reports a left click with its control id.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace tessel {

class CPictureStatic : public QWidget {
    Q_OBJECT
public:
    explicit CPictureStatic(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return controlId_; }
    // Shows the picture, drawn at the control's top left without scaling; an empty picture shows nothing.
    void SetPicture(const QString& name, const QImage& picture);
    const QString& PictureName() const { return name_; }

signals:
    void Clicked(int controlId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int controlId_;
    QString name_;
    QImage picture_;
};

}  // namespace tessel
