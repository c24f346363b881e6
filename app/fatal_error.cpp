/*
 * Reports a failure on standard error first, flushed before the message box blocks until
 * dismissed.
 */
#include "app/fatal_error.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace tessel {

void ReportFailureLine(const std::string& line) {
    std::fprintf(stderr, "tessel: %s\n", line.c_str());
    std::fflush(stderr);
    const char* quiet = std::getenv("TESSEL_NO_ERROR_DIALOG");
    // The cast gives null without a widget application, where no box can be shown; an empty
    // variable counts as unset.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && (quiet == nullptr || !*quiet)) {
        QMessageBox::critical(nullptr, QStringLiteral("Tessel"), QString::fromStdString(line));
    }
}

int ReportStartupFailure(const std::string& line) {
    ReportFailureLine(line);
    return kExitStartupFailed;
}

}  // namespace tessel
