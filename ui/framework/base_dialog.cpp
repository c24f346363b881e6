#include "ui/framework/base_dialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <QtGlobal>
#include <filesystem>
#include <future>

#include "ui/framework/picture_file.h"
#include "ui/framework/region_from_mask.h"

namespace tessel {

namespace {

// The picture with every pixel outside region fully transparent.
QImage CutOutsideRegion(const QImage& picture, const QRegion& region) {
    QImage cut = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&cut);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setClipRegion(QRegion(cut.rect()) - region);
    painter.fillRect(cut.rect(), Qt::transparent);
    return cut;
}
constexpr ColourRef kMaskTransparent = 0xFFFFFF;  // pure white is cut out of the window
constexpr ColourRef kMaskTolerance = 0;
}  // namespace

CBaseDialog::CBaseDialog(QWidget* parent, std::string layoutFile, std::string skinFolder)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      layoutFile_(std::move(layoutFile)),
      skinFolder_(std::move(skinFolder)) {
    setAttribute(Qt::WA_NoSystemBackground, true);
    // Where windows cannot be given a shape, the corners the mask cuts off are drawn transparent instead; the
    // window has to be translucent from its creation for that.
    if (!WindowShapesSupported()) setAttribute(Qt::WA_TranslucentBackground, true);
}

bool CBaseDialog::WindowShapesSupported() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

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

    const PictureProbe background = ProbePictureFile(mainPath);
    const PictureProbe mask = maskPath == mainPath ? background : ProbePictureFile(maskPath);
    if (!background.ok() || !mask.ok()) {
        skinning_ = false;
        return !background.ok() ? background.error : mask.error;
    }
    backgroundPath_ = mainPath;
    maskPath_ = maskPath;
    skinPending_ = true;
    background_ = QImage();

    const QPoint topLeft = pos();
    setFixedSize(background.size);
    move(topLeft);
    skinning_ = false;
    if (isVisible()) return FinishSkin();
    return {};
}

std::string CBaseDialog::FinishSkin() {
    if (!skinPending_) return {};
    skinPending_ = false;
    // The two pictures are decoded side by side; a layout without "Mask" decodes the background once.
    const bool separateMask = maskPath_ != backgroundPath_;
    std::future<PictureResult> maskLoad;
    if (separateMask) maskLoad = std::async(std::launch::async, LoadPictureFile, maskPath_);
    PictureResult background = LoadPictureFile(backgroundPath_);
    const PictureResult mask = separateMask ? maskLoad.get() : background;
    if (!background.ok()) return background.error;
    if (!mask.ok()) return mask.error;
    background_ = std::move(background.image);
    // The mask picture is only needed for the shape; it is not kept.
    if (const std::optional<QRegion> region = RegionFromMask(mask.image, kMaskTransparent, kMaskTolerance)) {
        if (WindowShapesSupported()) {
            setMask(*region);
        } else {
            background_ = CutOutsideRegion(background_, *region);
        }
    }
    update();
    return {};
}

void CBaseDialog::showEvent(QShowEvent* event) {
    // A picture that decoded in its header but not in full leaves the window unshaped and blank: say so.
    if (const std::string failure = FinishSkin(); !failure.empty()) OnSkinPictureFailed(failure);
    QDialog::showEvent(event);
}

void CBaseDialog::OnSkinPictureFailed(const std::string& error) { qWarning("%s", error.c_str()); }

void CBaseDialog::ReleaseSkin() {
    background_ = QImage();
    skinPending_ = false;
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
