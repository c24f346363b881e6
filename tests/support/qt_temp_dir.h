// A fresh temporary folder for one test, removed afterwards, with helpers to write fixture files.
#pragma once

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessel::test {

class TempDir {
public:
    std::string Path() const { return dir_.path().toStdString(); }
    std::string File(const std::string& name) const { return Path() + "/" + name; }
    std::string Write(const std::string& name, const std::string& content) const {
        const std::string path = File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Saves a picture in the format its name ends with.
    std::string SaveImage(const std::string& name, const QImage& image) const {
        const std::string path = File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        image.save(QString::fromStdString(path));
        return path;
    }

private:
    QTemporaryDir dir_;
};

// A picture whose every pixel has its own colour: red = x, green = y (modulo 256), blue = 0x40.
inline QImage CoordinateImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0x40));
    return image;
}

inline QImage Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace tessel::test

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tessel::test {

// Processes events until the condition holds or the time is up; returns the condition.
template <typename Pred>
bool WaitUntil(Pred pred, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace tessel::test
