/*
 * Turns bus calls into requests to the model and the model's outcomes into bus replies. A method
 * that asks the model for keyboard work marks its message for a delayed reply, sets the caller's
 * trace while it asks, and hands over a callback that sends the answer later. Offer registers the
 * object before it takes the name, and Withdraw gives the name up first, so a client that finds
 * the name also finds the object. Changes of the model go out with the values read back through
 * the adaptor's own properties.
 */
#include "service/keyboard_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>

#include "service/lighting_options.h"

namespace tessel {

namespace {

QString ErrorName(ServiceError error) {
    switch (error) {
        case ServiceError::NoKeyboard: return QStringLiteral("org.tessel.Tessel1.Error.NoKeyboard");
        case ServiceError::Busy: return QStringLiteral("org.tessel.Tessel1.Error.Busy");
        case ServiceError::Refused: return QStringLiteral("org.tessel.Tessel1.Error.Refused");
        case ServiceError::BadFile: return QStringLiteral("org.tessel.Tessel1.Error.BadFile");
        case ServiceError::BadValue:
        case ServiceError::None: break;
    }
    // A bad value goes out under the standard D-Bus name; Answer asks for a name only when the
    // result is a failure.
    return QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
}

}  // namespace

KeyboardBus::KeyboardBus(KeyboardModel& model, QDBusConnection connection)
    : QDBusAbstractAdaptor(&model), model_(model), connection_(std::move(connection)) {
    connect(&model_, &KeyboardModel::PropertiesChanged, this, &KeyboardBus::AnnounceChanges);
}

bool KeyboardBus::Offer(KeyboardModel& model, QDBusConnection connection, std::string* error) {
    const auto fail = [&](const QString& what) {
        if (error != nullptr) *error = what.toStdString();
        return false;
    };
    if (!connection.isConnected()) return fail(QStringLiteral("No session bus: ") + connection.lastError().message());
    // Made before registerObject, because ExportAdaptors exports the adaptors that are children of
    // the registered object. The model owns it from here on, so only the failure paths delete it.
    auto* bus = new KeyboardBus(model, connection);
    if (!connection.registerObject(QString::fromLatin1(kBusPath), &model, QDBusConnection::ExportAdaptors)) {
        delete bus;
        return fail(QStringLiteral("The object %1 could not be registered on the session bus.").arg(kBusPath));
    }
    if (!connection.registerService(QString::fromLatin1(kBusName))) {
        connection.unregisterObject(QString::fromLatin1(kBusPath));
        delete bus;
        return fail(QStringLiteral("The bus name %1 is taken: ").arg(kBusName) + connection.lastError().message());
    }
    return true;
}

void KeyboardBus::Withdraw(QDBusConnection connection) {
    connection.unregisterService(QString::fromLatin1(kBusName));
    connection.unregisterObject(QString::fromLatin1(kBusPath));
}

void KeyboardBus::Answer(QDBusConnection connection, const QDBusMessage& message, const ServiceResult& result) {
    if (!result.Ok()) {
        connection.send(message.createErrorReply(ErrorName(result.error), QString::fromStdString(result.message)));
    } else if (!result.value.empty()) {
        connection.send(message.createReply(QString::fromStdString(result.value)));
    } else {
        connection.send(message.createReply());
    }
}

KeyboardModel::Done KeyboardBus::Reply(const QDBusMessage& message) {
    // Every method is answered once its request has run on the model's worker; the program keeps serving (and
    // answering property reads from the model's state) meanwhile.
    message.setDelayedReply(true);
    // The callback holds its own copies of the connection and the message, so it uses nothing of
    // this adaptor when it runs later.
    return [connection = connection_, message](ServiceResult result) { Answer(connection, message, result); };
}

KeyboardBus::TraceScope KeyboardBus::TraceFor(const QDBusMessage& message) {
    // For a received call service() is the sender's bus name, which keeps each client's trace
    // apart; a client without an open trace gives null and records nothing. The scope must live
    // until the model has been asked, because the model copies the current trace into the request
    // as it is queued.
    model_.TraceRequests(traces_.Of(message.service()));
    return TraceScope{model_};
}

void KeyboardBus::BeginTrace(const QDBusMessage& message) { traces_.Begin(message.service()); }

QString KeyboardBus::EndTrace(const QDBusMessage& message) {
    return QString::fromStdString(traces_.End(message.service()));
}

void KeyboardBus::SelectProfile(int profile, const QDBusMessage& message) {
    const TraceScope traced = TraceFor(message);
    model_.SelectProfile(profile, Reply(message));
}

void KeyboardBus::SetLighting(const QVariantMap& options, const QDBusMessage& message) {
    // The message is marked as delayed before the options are read, so the error sent below is the
    // only answer; Qt would otherwise add its own reply when the slot returns.
    KeyboardModel::Done reply = Reply(message);
    std::string badKey;
    const std::optional<LightingOptions> read = LightingOptionsOf(options, &badKey);
    if (!read) {
        connection_.send(message.createErrorReply(ErrorName(ServiceError::BadValue),
                                                  QStringLiteral("Unknown option or wrong value: ") +
                                                      QString::fromStdString(badKey)));
        return;
    }
    const TraceScope traced = TraceFor(message);
    model_.SetLighting(*read, std::move(reply));
}

void KeyboardBus::Backup(const QString& path, const QDBusMessage& message) {
    const TraceScope traced = TraceFor(message);
    model_.Backup(path.toStdString(), Reply(message));
}

void KeyboardBus::Restore(const QString& path, const QDBusMessage& message) {
    const TraceScope traced = TraceFor(message);
    model_.Restore(path.toStdString(), Reply(message));
}

QString KeyboardBus::Lighting(int profile, const QDBusMessage& message) {
    const TraceScope traced = TraceFor(message);
    model_.ReadLighting(profile, Reply(message));
    // This value is not sent, as the message is marked for a delayed reply; the text comes from
    // the result's value in Answer.
    return {};
}

QString KeyboardBus::Info(const QDBusMessage& message) {
    const TraceScope traced = TraceFor(message);
    model_.Info(Reply(message));
    return {};
}

void KeyboardBus::SetOpenRgbServer(bool on, const QDBusMessage& message) {
    message.setDelayedReply(true);
    // The switch gives its result at once, with no callback, so the answer is sent before the slot
    // returns.
    Answer(connection_, message, model_.SetOpenRgbServer(on));
}

void KeyboardBus::AnnounceChanges(const QStringList& names) {
    QVariantMap changed;
    // The model has already stored its new state when it signals, so the getters behind property()
    // give the new values.
    for (const QString& name : names) changed.insert(name, property(name.toLatin1().constData()));
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kBusPath),
                                                     QString::fromLatin1(kPropertiesBusInterface),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without a value being given; it is empty because
    // each name here comes with its value.
    signal << QString::fromLatin1(kBusInterface) << changed << QStringList();
    connection_.send(signal);
}

}  // namespace tessel
