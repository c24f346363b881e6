/*
 * Launches the companion as a detached process that outlives this one, once its path proves to be
 * an executable file.
 */
#include "app/companion.h"

#include <QFileInfo>
#include <QProcess>

namespace tessel {

bool StartCompanion(const std::filesystem::path& program) {
    const QString path = QString::fromStdString(program.string());
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) return false;
    return QProcess::startDetached(path, {}, QString());
}

}  // namespace tessel
