// Stand-ins for KWin's scripting interface and GNOME Shell's extensions interface on a private session bus. They
// live on a thread of their own, since the watchers call them with blocking calls from the test's thread.
#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace tessel::test {

class FakeKWinScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    QStringList Calls() const {
        QMutexLocker lock(&mutex_);
        return calls_;
    }
    void SetLoadRefused(bool refused) {
        QMutexLocker lock(&mutex_);
        refuse_ = refused;
    }
    void PreloadScript(const QString& name) {
        QMutexLocker lock(&mutex_);
        loaded_.insert(name);
    }

public slots:
    bool isScriptLoaded(const QString& name) {
        QMutexLocker lock(&mutex_);
        calls_ << QStringLiteral("isScriptLoaded ") + name;
        return loaded_.contains(name);
    }
    int loadScript(const QString& path, const QString& name) {
        QMutexLocker lock(&mutex_);
        calls_ << QStringLiteral("loadScript %1 %2").arg(path, name);
        if (refuse_ || loaded_.contains(name)) return -1;
        loaded_.insert(name);
        return 7;
    }
    bool unloadScript(const QString& name) {
        QMutexLocker lock(&mutex_);
        calls_ << QStringLiteral("unloadScript ") + name;
        return loaded_.remove(name);
    }
    void Record(const QString& call) {
        QMutexLocker lock(&mutex_);
        calls_ << call;
    }

private:
    mutable QMutex mutex_;
    QStringList calls_;
    QSet<QString> loaded_;
    bool refuse_ = false;
};

class FakeKWinScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
public:
    explicit FakeKWinScript(FakeKWinScripting& scripting) : scripting_(scripting) {}
public slots:
    void run() { scripting_.Record(QStringLiteral("run")); }

private:
    FakeKWinScripting& scripting_;
};

class FakeShellExtensions : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.Extensions")
public:
    void SetState(const QString& uuid, double state) {
        QMutexLocker lock(&mutex_);
        states_[uuid] = state;
    }
public slots:
    QVariantMap GetExtensionInfo(const QString& uuid) {
        QMutexLocker lock(&mutex_);
        if (!states_.contains(uuid)) return {};
        return {{QStringLiteral("uuid"), uuid}, {QStringLiteral("state"), states_.value(uuid)}};
    }

private:
    QMutex mutex_;
    QVariantMap states_;
};

// Runs the fakes on a thread of their own, each desktop under its bus name on a connection of its own.
class FakeDesktopBus {
public:
    explicit FakeDesktopBus(const QString& connectionName);
    ~FakeDesktopBus();
    // Serves KWin's scripting interface under org.kde.KWin; false when the bus refused.
    bool ServeKWin();
    // Serves GNOME Shell's extensions interface under org.gnome.Shell.
    bool ServeShell();
    // GNOME Shell announces a state change of the extension.
    void AnnounceState(const QString& uuid, double state);

    FakeKWinScripting scripting;
    FakeKWinScript script{scripting};
    FakeShellExtensions extensions;

private:
    QString name_;
    QThread thread_;
};

}  // namespace tessel::test
