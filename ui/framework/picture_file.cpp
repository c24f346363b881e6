/*
 * Reads skin pictures from disk in two ways: a full load that decodes the pixels, and a probe that
 * only finds out the size. Both report failure through an error line in the result instead of
 * throwing, and leave the image or size unset.
 */
#include "ui/framework/picture_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace tessel {

namespace {
// A skin picture larger than this is refused rather than decoded.
constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
}  // namespace

PictureResult LoadPictureFile(const std::string& path) {
    PictureResult result;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = "Cannot open the skin picture " + path + ".";
        return result;
    }
    // Checked before readAll so that an oversized file never reaches memory; exactly 64 MiB still
    // passes.
    if (file.size() > kMaxPictureBytes) {
        result.error = "The skin picture " + path + " is too large.";
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (!result.image.loadFromData(bytes) || result.image.isNull()) {
        result.error = "Cannot decode the skin picture " + path + ".";
        // A failed result must carry a null image.
        result.image = QImage();
        return result;
    }
    return result;
}

}  // namespace tessel

namespace tessel {

PictureProbe ProbePictureFile(const std::string& path) {
    PictureProbe probe;
    const QString name = QString::fromStdString(path);
    if (!QFileInfo(name).isFile()) {
        probe.error = "Cannot open the skin picture " + path + ".";
        return probe;
    }
    QImageReader reader(name);
    // The content decides the format, so a PNG named .jpg is still recognised.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.canRead() ? reader.size() : QSize();
    // An unreadable header and a zero width or height end in the same error.
    if (!size.isValid() || size.isEmpty()) {
        probe.error = "Cannot decode the skin picture " + path + ".";
        return probe;
    }
    probe.size = size;
    return probe;
}

}  // namespace tessel
