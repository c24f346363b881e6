/*
 * Builds a table from picture name to decoded image: the constructor runs one loader over the
 * fixed names, then over the numbers 0 to 25, then over Color1 to Color8. Get only looks a name up
 * and hands out a reference into the table. No method adds or removes entries after construction.
 */
#include "ui/main/lighting_pictures.h"

#include <filesystem>

#include "ui/framework/picture_file.h"

namespace tessel {

namespace {

// Panel switch, direction pairs, grid colours, multicolour and tool pictures.
constexpr const char* kNamedPictures[] = {
    "dengup", "dengdown", "leftup",   "leftdown", "rightup",    "rightdown", "upup",
    "updown", "downup",   "downdown", "julong",   "julongdown", "kuosan",    "kuosandown",
    "hong",   "hongok",   "huang",    "huangok",  "lv",         "lvok",      "lan",
    "lanok",  "sjsup",    "sjsdown",  "user1up",  "user1down",  "user2up",   "user2down",
};
constexpr int kSliderThumbs = 26;  // 0.bmp .. 25.bmp
constexpr int kPresets = 8;        // Color1.bmp .. Color8.bmp

}  // namespace

LightingPictures::LightingPictures(const std::string& skinDir) {
    auto load = [&](const QString& name) {
        const std::filesystem::path file = std::filesystem::path(skinDir) / (name.toStdString() + ".bmp");
        PictureResult picture = LoadPictureFile(file.string());
        pictures_[name] = picture.ok() ? std::move(picture.image) : QImage();
    };
    for (const char* name : kNamedPictures) load(QString::fromLatin1(name));
    for (int value = 0; value < kSliderThumbs; ++value) load(QString::number(value));
    for (int preset = 1; preset <= kPresets; ++preset) load(QStringLiteral("Color%1").arg(preset));
}

const QImage& LightingPictures::Get(const QString& name) const {
    const auto it = pictures_.find(name);
    // find is used because operator[] would add an entry. none_ is a member, so the reference
    // returned for an unknown name outlives this call.
    return it == pictures_.end() ? none_ : it->second;
}

}  // namespace tessel
