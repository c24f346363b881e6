// The lighting panel's small pictures, loaded once from the skin folder by name ("leftdown" is
// Skins/leftdown.bmp). A picture that is missing or cannot be decoded is an empty image: its control shows
// nothing, as a missing skin picture does elsewhere.
#pragma once

#include <QImage>
#include <QString>
#include <map>
#include <string>

namespace tessel {

class LightingPictures {
public:
    // Loads every picture the panel shows from skinDir.
    explicit LightingPictures(const std::string& skinDir);

    // The picture of a name; an empty image for a name the panel does not use or one that failed to load.
    const QImage& Get(const QString& name) const;

private:
    std::map<QString, QImage> pictures_;
    QImage none_;
};

}  // namespace tessel
