// The keyboard model on the session bus: the interface org.tessel.Tessel1.Keyboard of the object
// /org/tessel/Tessel1, under the bus name org.tessel.Tessel1. It only translates: properties read the model's
// state, methods call the model's operations, the model's changes go out as PropertiesChanged, and a refusal
// goes back as a named error with the program's message.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <string>

#include "base/bus_names.h"
#include "service/bus_traces.h"
#include "service/keyboard_model.h"

namespace tessel {

class KeyboardBus : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessel.Tessel1.Keyboard")
    Q_PROPERTY(bool Present READ Present)
    Q_PROPERTY(int ActiveProfile READ ActiveProfile)
    Q_PROPERTY(uint ReportRate READ ReportRate)
    Q_PROPERTY(QString Effect READ Effect)
    Q_PROPERTY(int Brightness READ Brightness)
    Q_PROPERTY(int Speed READ Speed)
    Q_PROPERTY(QString Colour READ Colour)
    Q_PROPERTY(bool Busy READ Busy)
    Q_PROPERTY(QString ConfigurationSource READ ConfigurationSource)
    Q_PROPERTY(QString GKeyBank READ GKeyBank)
    Q_PROPERTY(bool OpenRgbServer READ OpenRgbServer)
    Q_PROPERTY(uint OpenRgbPort READ OpenRgbPort)

public:
    // Made as a child of model, on the given connection.
    KeyboardBus(KeyboardModel& model, QDBusConnection connection);

    // Serves the model at kBusPath and takes kBusName (never queued: a name another process holds is an error).
    // False, with one line in error, when either fails; nothing stays registered then.
    static bool Offer(KeyboardModel& model, QDBusConnection connection, std::string* error);
    // Gives up kBusName and the object (the program is ending).
    static void Withdraw(QDBusConnection connection);

    bool Present() const { return model_.State().present; }
    int ActiveProfile() const { return model_.State().activeProfile; }
    uint ReportRate() const { return model_.State().reportRate; }
    QString Effect() const { return QString::fromStdString(model_.State().effect); }
    int Brightness() const { return model_.State().brightness; }
    int Speed() const { return model_.State().speed; }
    QString Colour() const { return QString::fromStdString(model_.State().colour); }
    bool Busy() const { return model_.State().busy; }
    QString ConfigurationSource() const { return QString::fromStdString(model_.State().configurationSource); }
    QString GKeyBank() const { return QString::fromStdString(model_.State().gKeyBank); }
    bool OpenRgbServer() const { return model_.State().openRgbServer; }
    uint OpenRgbPort() const { return model_.State().openRgbPort; }

public slots:
    void SelectProfile(int profile, const QDBusMessage& message);
    void SetLighting(const QVariantMap& options, const QDBusMessage& message);
    void Backup(const QString& path, const QDBusMessage& message);
    void Restore(const QString& path, const QDBusMessage& message);
    QString Lighting(int profile, const QDBusMessage& message);
    QString Info(const QDBusMessage& message);
    void SetOpenRgbServer(bool on, const QDBusMessage& message);
    // The caller's requests from now on record their exchanges with the keyboard, until EndTrace gives them (as
    // the lines tesselctl --trace writes).
    void BeginTrace(const QDBusMessage& message);
    QString EndTrace(const QDBusMessage& message);

private:
    static void Answer(QDBusConnection connection, const QDBusMessage& message, const ServiceResult& result);
    // Marks message for a delayed reply and gives the callback that sends it.
    // The caller's trace, if it opened one, records the model requests the method asks.
    KeyboardModel::Done Reply(const QDBusMessage& message);
    // Ends what Reply began: the model's requests are traced for nobody from now on.
    struct TraceScope {
        KeyboardModel& model;
        ~TraceScope() { model.TraceRequests(nullptr); }
    };
    TraceScope TraceFor(const QDBusMessage& message);
    void AnnounceChanges(const QStringList& names);

    KeyboardModel& model_;
    QDBusConnection connection_;
    BusTraces traces_;
};

}  // namespace tessel
