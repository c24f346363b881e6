// Qt helpers for the GUI tests: fixture pictures saved into a temporary folder, and waiting on the event loop.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

namespace tessel::test {

// Saves a picture in the format its name ends with, making its subfolders, and returns its path. A picture that
// cannot be saved fails the test, so a fixture never goes missing unnoticed.
inline std::string SaveImage(const TempFolder& folder, const std::string& name, const QImage& image) {
    const std::string path = folder.File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (!image.save(QString::fromStdString(path))) ADD_FAILURE() << "cannot save the picture " << path;
    return path;
}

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

// Processes events until the condition holds or the limit is up, asking it again after each pause; returns the
// condition. In-process conditions are asked every millisecond.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10),
                    std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(static_cast<unsigned long>(pause.count()));
    }
    return true;
}

// The same for what a separately started program does: asked every 20 ms, with a deadline generous enough for a
// loaded machine.
inline bool WaitForProgram(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return WaitFor(done, limit, std::chrono::milliseconds(20));
}

}  // namespace tessel::test
