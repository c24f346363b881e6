// The reference program of the start-up benchmark: a Qt Widgets program that shows one dialog and then tells
// the watcher (TESSEL_READY_FD) that it is ready, as tessel does when it is ready in the tray.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include <unistd.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Ready")));
    dialog.show();
    QTimer::singleShot(0, [] {
        if (const char* fd = std::getenv("TESSEL_READY_FD")) {
            const char ready = 'R';
            if (write(std::atoi(fd), &ready, 1) < 0) return;
        }
    });
    return app.exec();
}
