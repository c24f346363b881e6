#include "ui/framework/base_dialog.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <filesystem>

#include "ui/framework/picture_file.h"
#include "ui/framework/region_from_mask.h"

namespace tessel {

namespace {
constexpr ColourRef kMaskTransparent = 0xFFFFFF;  // pure white is cut out of the window
constexpr ColourRef kMaskTolerance = 0;
}  // namespace

CBaseDialog::CBaseDialog(QWidget* parent, std::string layoutFile, std::string skinFolder)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      layoutFile_(std::move(layoutFile)),
      skinFolder_(std::move(skinFolder)) {
    setAttribute(Qt::WA_NoSystemBackground, true);
}

CBaseDialog::~CBaseDialog() = default;

std::string CBaseDialog::ApplySkin() {
    skinning_ = true;
    layout_.SetFileName(layoutFile_);
    const std::string mainName = layout_.GetString("SCREEN", "Main", "").value_or("");
    const std::string maskName = layout_.GetString("SCREEN", "Mask", mainName).value_or("");
    const std::filesystem::path folder(skinFolder_);
    // A missing name leaves the bare skin folder, which is not a picture.
    const std::string mainPath = mainName.empty() ? skinFolder_ : (folder / mainName).string();
    const std::string maskPath = maskName.empty() ? skinFolder_ : (folder / maskName).string();

    PictureResult background = LoadPictureFile(mainPath);
    if (!background.ok()) {
        skinning_ = false;
        return background.error;
    }
    PictureResult mask = LoadPictureFile(maskPath);
    if (!mask.ok()) {
        skinning_ = false;
        return mask.error;
    }
    background_ = std::move(background.image);
    mask_ = std::move(mask.image);

    const QPoint topLeft = pos();
    setFixedSize(background_.size());
    move(topLeft);
    if (const std::optional<QRegion> region = RegionFromMask(mask_, kMaskTransparent, kMaskTolerance)) {
        setMask(*region);
        update();
    }
    skinning_ = false;
    return {};
}

void CBaseDialog::ReleaseSkin() {
    background_ = QImage();
    mask_ = QImage();
}

void CBaseDialog::accept() {
    ReleaseSkin();
    QDialog::accept();
}

void CBaseDialog::paintEvent(QPaintEvent*) {
    if (background_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), background_);
}

// A press on the background (not on a control, which takes its own presses) moves the window.
void CBaseDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    QWindow* window = windowHandle();
    if (window != nullptr && window->startSystemMove()) {
        event->accept();
        return;
    }
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void CBaseDialog::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CBaseDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

}  // namespace tessel
