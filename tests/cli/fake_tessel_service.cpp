// A stand-in for the running Tessel program on a private session bus, for tesselctl's tests: it owns the bus
// name, answers Info and Lighting with the JSON files it was given, writes the given configuration file on
// Backup, and logs every call (one line each) so the test sees what tesselctl asked.
//   fake_tessel_service --info FILE --lighting FILE --backup FILE --log FILE --ready FILE [--busy]
//                       [--settings FILE [--watcher NAME]]
// --busy: every method answers org.tessel.Tessel1.Error.Busy. --ready: written once the name is owned.
// --settings: the program's own rules interface serves the rules of that settings file, logging "RulesChanged"
// after each change, and names NAME as its active watcher (none when not given).
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <memory>

#include "base/file_settings_store.h"
#include "service/rules_bus.h"

namespace {

// Texts that name their key, so that the test sees which text the program chose and what it filled in.
class KeyTexts : public tessel::TextSource {
public:
    std::string Lookup(tessel::TextSection, std::string_view key) const override {
        return "text of " + std::string(key) + " %d";
    }
};

void AppendLine(const QString& path, const QString& line) {
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write((line + '\n').toUtf8());
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FakeService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessel.Tessel1.Keyboard")
    Q_PROPERTY(int ActiveProfile READ ActiveProfile)
    Q_PROPERTY(bool Present READ Present)

public:
    explicit FakeService(QStringList args) {
        const auto value = [&](const char* option) {
            const qsizetype at = args.indexOf(QString::fromLatin1(option));
            return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
        };
        info_ = value("--info");
        lighting_ = value("--lighting");
        backup_ = value("--backup");
        log_ = value("--log");
        busy_ = args.contains(QStringLiteral("--busy"));
    }

    int ActiveProfile() const {
        Log(QStringLiteral("Get ActiveProfile"));
        return activeProfile_;
    }
    bool Present() const { return true; }

public slots:
    void SelectProfile(int profile) {
        Log(QStringLiteral("SelectProfile %1").arg(profile));
        if (Refused()) return;
        activeProfile_ = profile;
    }
    void SetLighting(const QVariantMap& options) {
        QStringList parts;
        for (auto it = options.begin(); it != options.end(); ++it) parts << it.key() + "=" + it.value().toString();
        Log("SetLighting " + parts.join(' '));
        Refused();
    }
    QString Lighting(int profile) {
        Log(QStringLiteral("Lighting %1").arg(profile));
        if (Refused()) return {};
        return QString::fromUtf8(ReadAll(lighting_));
    }
    void Backup(const QString& path) {
        Log("Backup " + path);
        if (Refused()) return;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(ReadAll(backup_)) < 0)
            sendErrorReply(QStringLiteral("org.tessel.Tessel1.Error.BadFile"), "cannot write " + path);
    }
    void Restore(const QString& path) {
        Log("Restore " + path);
        Refused();
    }
    QString Info() {
        Log(QStringLiteral("Info"));
        if (Refused()) return {};
        return QString::fromUtf8(ReadAll(info_));
    }

private:
    bool Refused() {
        if (!busy_) return false;
        sendErrorReply(QStringLiteral("org.tessel.Tessel1.Error.Busy"),
                       QStringLiteral("The keyboard is busy: an Apply runs."));
        return true;
    }
    void Log(const QString& line) const { AppendLine(log_, line); }

    QString info_, lighting_, backup_, log_;
    bool busy_ = false;
    int activeProfile_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    FakeService service(args);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto value = [&](const char* option) {
        const qsizetype at = args.indexOf(QString::fromLatin1(option));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    std::unique_ptr<tessel::FileSettingsStore> settings;
    KeyTexts texts;
    if (!value("--settings").isEmpty()) {
        settings = std::make_unique<tessel::FileSettingsStore>(value("--settings").toStdString());
        auto* rules = new tessel::RulesBus(service, *settings, texts, bus);
        const QString log = value("--log");
        rules->SetRulesChanged([log] { AppendLine(log, QStringLiteral("RulesChanged")); });
        const std::string watcher = value("--watcher").toStdString();
        rules->SetActiveWatcher(watcher, watcher.empty() ? "no watcher works here" : "");
    }
    if (!bus.registerObject(QStringLiteral("/org/tessel/Tessel1"), &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                QDBusConnection::ExportAdaptors) ||
        !bus.registerService(QStringLiteral("org.tessel.Tessel1"))) {
        std::fprintf(stderr, "fake_tessel_service: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    const qsizetype at = args.indexOf(QStringLiteral("--ready"));
    if (at >= 0 && at + 1 < args.size()) {
        QFile ready(args[at + 1]);
        if (ready.open(QIODevice::WriteOnly)) ready.write("ready\n");
    }
    return application.exec();
}

#include "fake_tessel_service.moc"
