/*
 * Searches a list of folders for a known on-screen keyboard program and starts it detached; an
 * empty search result makes the start return false.
 */
#include "ui/editors/on_screen_keyboard.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace tessel {

QStringList OnScreenKeyboardPrograms() { return {QStringLiteral("onboard"), QStringLiteral("florence")}; }

QString FindOnScreenKeyboard(const QString& searchPath) {
    const QStringList folders = searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Programs form the outer loop, so onboard in the last folder still wins over florence in the
    // first.
    for (const QString& program : OnScreenKeyboardPrograms()) {
        for (const QString& folder : folders) {
            // Only absolute folders: a relative entry would make the result depend on the working folder.
            if (QDir::isRelativePath(folder)) continue;
            const QFileInfo candidate(QDir(folder), program);
            if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
        }
    }
    return {};
}

bool StartOnScreenKeyboard(const QString& program) {
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, {});
}

}  // namespace tessel
