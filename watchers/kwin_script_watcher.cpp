/*
 * Loads a script into KWin by blocking D-Bus calls, all made through Call, and records the outcome
 * in loaded_. The constructor runs Load, which clears an old copy, loads the file and hands the
 * returned id to Run; the destructor undoes it through Unload. loaded_ is set once, so Status
 * tells how that load went.
 */
#include "watchers/kwin_script_watcher.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>

namespace tessel {

namespace {

constexpr const char* kKWinService = "org.kde.KWin";
constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
constexpr const char* kScriptInterface = "org.kde.kwin.Script";
// KWin answers at once; a KWin that hangs must not hold up the program's start for long.
constexpr int kKWinCallTimeoutMs = 3000;

QDBusMessage Call(QDBusConnection& bus, const QString& path, const char* interface, const char* method,
                  const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kKWinService), path,
                                                          QString::fromLatin1(interface), QString::fromLatin1(method));
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kKWinCallTimeoutMs);
}

// An error or a timeout arrives as an error message, so this is false for both; callers check it
// before they read the arguments.
bool Replied(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

}  // namespace

KWinScriptWatcher::KWinScriptWatcher(QDBusConnection bus, std::string scriptPath, std::string ownAppId)
    : ReportedWindowWatcher(std::move(ownAppId)), bus_(std::move(bus)), scriptPath_(std::move(scriptPath)) {
    loaded_ = Load();
}

KWinScriptWatcher::~KWinScriptWatcher() {
    if (loaded_) Unload();
}

WatcherStatus KWinScriptWatcher::Status() const {
    WatcherStatus status;
    status.name = "kwin";
    status.problem = loaded_ ? WatcherProblem::None : WatcherProblem::ScriptNotLoaded;
    return status;
}

bool KWinScriptWatcher::Load() {
    if (!QFileInfo(QString::fromStdString(scriptPath_)).isFile()) return false;
    const QString name = QString::fromLatin1(kPluginName);
    const QDBusMessage known = Call(bus_, QString::fromLatin1(kScriptingPath), kScriptingInterface, "isScriptLoaded",
                                    {name});
    // KWin refuses to load a second script under a name in use, so the old one goes first. If the
    // question gets no answer, loading is tried all the same.
    if (Replied(known) && !known.arguments().isEmpty() && known.arguments().first().toBool()) Unload();
    const QDBusMessage loaded = Call(bus_, QString::fromLatin1(kScriptingPath), kScriptingInterface, "loadScript",
                                     {QString::fromStdString(scriptPath_), name});
    if (!Replied(loaded) || loaded.arguments().isEmpty()) return false;
    const int id = loaded.arguments().first().toInt();
    // KWin gives a negative id when it refuses the script.
    if (id < 0) return false;
    if (Run(id)) return true;
    // The script is loaded but not running; the destructor would skip it because loaded_ stays
    // false, so it is removed here.
    Unload();
    return false;
}

bool KWinScriptWatcher::Run(int id) {
    // Plasma 6 and later Plasma 5 serve a loaded script at /Scripting/ScriptN, earlier Plasma 5 at /N; start()
    // runs every loaded script that does not run yet, the last way when neither object answers.
    for (const QString& path : {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        // For id 3 this asks /Scripting/Script3, then /3; a path without an object answers with an
        // error and the next is tried.
        if (Replied(Call(bus_, path, kScriptInterface, "run"))) return true;
    }
    return Replied(Call(bus_, QString::fromLatin1(kScriptingPath), kScriptingInterface, "start"));
}

void KWinScriptWatcher::Unload() {
    Call(bus_, QString::fromLatin1(kScriptingPath), kScriptingInterface, "unloadScript",
         {QString::fromLatin1(kPluginName)});
}

}  // namespace tessel
