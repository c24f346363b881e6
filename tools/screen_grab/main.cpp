// Saves a picture of the whole X screen, for screenshots of the program taken under Xvfb:
//
//   xvfb-run -s "-screen 0 1400x700x24" sh -c 'build/bin/tessel --simulate & sleep 5; tessel_screen_grab out.png'
//
// Optional crop: tessel_screen_grab out.png x y width height. Exit code 0 on success. The picture is saved with
// the strongest (lossless) compression, as it is meant to be kept in the repository.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kSmallestPng = 0;  // QImage::save's quality for PNG: 0 compresses the most
}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: %s <file.png> [x y width height]\n", argv[0]);
        return 1;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    QImage image = screen->grabWindow(0).toImage();
    if (argc == 6) image = image.copy(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]), "PNG", kSmallestPng)) {
        std::fprintf(stderr, "screen grab: nothing saved\n");
        return 1;
    }
    return 0;
}
