// tessel: the configuration program of the Tessel keyboard, resident in the notification area.
#include <QApplication>
#include <string>
#include <vector>

#include "app/tessel_app.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The program lives in the notification area: hiding its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    tessel::TesselApp app(std::move(arguments));
    return app.Run();
}
