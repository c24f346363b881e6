#include "bench/window/bus_select_client.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "base/bus_names.h"

namespace tessel::bench {

namespace {

// The longest a call may go unanswered: past the program's wait for another program's lock (5 s).
constexpr int kCallLimitMs = 30000;
constexpr int kFirstProfile = 1;
constexpr int kProfilesInTurn = 2;  // 1, 2, 1, ...: each switch that goes through changes the profile

}  // namespace

BusSelectClient::BusSelectClient(QString address, std::function<bool()> keepCalling)
    : address_(std::move(address)), keepCalling_(std::move(keepCalling)), thread_([this] { Run(); }) {}

BusSelectClient::~BusSelectClient() { thread_.join(); }

std::string BusSelectClient::LastRefusal() const {
    std::lock_guard lock(mutex_);
    return lastRefusal_;
}

std::string BusSelectClient::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void BusSelectClient::Run() {
    // A connection of the thread's own, made, used and closed here.
    const QString name = QStringLiteral("stall-bus-client");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address_, name);
        int call = 0;
        do {
            Call(bus, kFirstProfile + call++ % kProfilesInTurn);
        } while (keepCalling_());
        Call(bus, kFirstProfile + call % kProfilesInTurn);
    }
    QDBusConnection::disconnectFromBus(name);
    finished_.store(true);
}

void BusSelectClient::Call(QDBusConnection& bus, int profile) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
                                                       QString::fromLatin1(kBusInterface), QStringLiteral("SelectProfile"));
    call.setArguments({profile});
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallLimitMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        switched_.fetch_add(1);
        lastSwitchedTo_.store(profile);
        return;
    }
    const std::string error = (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
    std::lock_guard lock(mutex_);
    if (reply.errorName().startsWith(QLatin1String(kBusErrorPrefix))) {
        refused_.fetch_add(1);
        lastRefusal_ = error;
    } else {
        failure_ = error;  // no answer in time, or the bus went away
    }
}

}  // namespace tessel::bench
