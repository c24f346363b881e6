/*
 * Gathers what the watcher needs, the script path and this program's own window id, then starts
 * the watcher chosen for the session.
 */
#include "app/focus_watching.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>

#include "watchers/watcher_choice.h"

namespace tessel {

StartedWatcher StartFocusWatcher(const std::string& programFolder) {
    WatcherSetup setup;
    setup.kwinScript = programFolder + "/kwin/tessel-focus.js";
    setup.ownAppId = OwnWaylandAppId();
    return StartWatcher(ChooseWatcher(GatherSessionFacts()), setup);
}

std::string OwnWaylandAppId() {
    QString name = QGuiApplication::desktopFileName();
    if (!name.isEmpty()) {
        // Drops the eight characters of ".desktop".
        if (name.endsWith(QStringLiteral(".desktop"))) name.chop(8);
        return name.toStdString();
    }
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    QStringList domain = QCoreApplication::organizationDomain().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (domain.isEmpty()) return base.toStdString();
    // Domain "example.org" with program "tessel" gives "org.example.tessel"; SkipEmptyParts keeps
    // stray dots from leaving empty segments.
    std::reverse(domain.begin(), domain.end());
    return (domain.join(QLatin1Char('.')) + QLatin1Char('.') + base).toStdString();
}

}  // namespace tessel
