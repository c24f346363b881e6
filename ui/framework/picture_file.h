// Loading the skin's pictures (JPEG, PNG, BMP).
#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <string>

namespace tessel {

struct PictureResult {
    QImage image;       // set on success
    std::string error;  // otherwise one line naming the file and what failed
    bool ok() const { return error.empty(); }
};

// Reads the whole file and decodes it. Any failure (missing, unreadable, not a picture) is reported.
PictureResult LoadPictureFile(const std::string& path);

struct PictureProbe {
    QSize size;         // set on success
    std::string error;  // otherwise one line naming the file and what failed
    bool ok() const { return error.empty(); }
};

// Reads only the picture's header: whether it can be decoded, and its size.
PictureProbe ProbePictureFile(const std::string& path);

}  // namespace tessel
