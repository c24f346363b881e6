#include "app/single_instance.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessel {

namespace {

// What goes over the socket: the request's four letters; the answer is the two letters "OK".
constexpr qint64 kRequestBytes = 4;
constexpr const char* kAnswer = "OK";
// How long the first instance waits for a client's four bytes before dropping it.
constexpr int kClientReadTimeoutMs = 2000;
// Between connection attempts while the first instance is still starting.
constexpr int kConnectRetryMs = 50;

QByteArray RequestLetters(InstanceRequest request) {
    return request == InstanceRequest::Kill ? QByteArrayLiteral("KILL") : QByteArrayLiteral("OPEN");
}

// True when the process at the other end of the socket runs as this user.
bool PeerIsSameUser(qintptr descriptor) {
#ifdef SO_PEERCRED
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    return cred.uid == geteuid();
#else
    (void)descriptor;
    return true;  // the owner-only folder is the guard
#endif
}

}  // namespace

SingleInstance::SingleInstance(std::string runtimeFolder, QObject* parent)
    : QObject(parent), folder_(std::move(runtimeFolder)) {}

SingleInstance::~SingleInstance() { Close(); }

std::string SingleInstance::SocketPath() const { return (std::filesystem::path(folder_) / kInstanceName).string(); }

std::string SingleInstance::LockPath() const {
    return (std::filesystem::path(folder_) / (std::string(kInstanceName) + ".lock")).string();
}

bool SingleInstance::TryAcquire(std::string* error) {
    if (lockFd_ >= 0) return true;
    const std::string path = LockPath();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error) *error = "Cannot open the instance lock " + path + ": " + std::strerror(errno) + ".";
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool SingleInstance::Listen(RequestHandler handler, std::string* error) {
    handler_ = std::move(handler);
    const QString path = QString::fromStdString(SocketPath());
    if (SocketPath().size() >= sizeof(sockaddr_un{}.sun_path)) {
        if (error) *error = "The instance socket path " + SocketPath() + " is too long.";
        return false;
    }
    // This process holds the lock, so a socket that exists was left by an instance that is gone.
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        if (error) *error = "Cannot listen on " + SocketPath() + ": " + server_->errorString().toStdString() + ".";
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection() {
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        // Owned here rather than by the server, which the exit sequence closes while a request is handled.
        socket->setParent(this);
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        // A client that never sends its request is dropped.
        QTimer* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
        idle->start(kClientReadTimeoutMs);
        if (socket->bytesAvailable() > 0) OnReadable(socket);
    }
}

void SingleInstance::OnReadable(QLocalSocket* socket) {
    if (socket->bytesAvailable() < kRequestBytes) return;
    const QByteArray letters = socket->read(kRequestBytes);
    std::optional<InstanceRequest> request;
    if (letters == "OPEN")
        request = InstanceRequest::Open;
    else if (letters == "KILL")
        request = InstanceRequest::Kill;
    if (!request) {
        socket->abort();
        return;
    }
    // The request is handled (for KILL: the whole exit sequence) before the answer goes back, so the
    // sender learns that it is done.
    if (handler_) handler_(*request);
    if (socket->state() == QLocalSocket::ConnectedState) {
        socket->write(kAnswer);
        socket->waitForBytesWritten(kClientReadTimeoutMs);
    }
    socket->disconnectFromServer();
}

bool SingleInstance::HandOver(InstanceRequest request, std::chrono::milliseconds timeout, std::string* error) {
    QElapsedTimer clock;
    clock.start();
    const QString path = QString::fromStdString(SocketPath());
    QLocalSocket socket;
    // The running instance may still be starting and not yet listening.
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(kConnectRetryMs * 4)) break;
        if (clock.elapsed() >= timeout.count()) {
            if (error) *error = "Tessel is already running but does not answer.";
            return false;
        }
        QThread::msleep(kConnectRetryMs);
    }
    socket.write(RequestLetters(request));
    if (!socket.waitForBytesWritten(static_cast<int>(timeout.count()))) {
        if (error) *error = "Cannot hand the request over to the running Tessel.";
        return false;
    }
    const int remaining = std::max<qint64>(1, timeout.count() - clock.elapsed());
    while (socket.bytesAvailable() < 2) {
        if (!socket.waitForReadyRead(remaining)) break;
    }
    if (socket.read(2) != kAnswer) {
        if (error) *error = "The running Tessel did not confirm the request.";
        return false;
    }
    return true;
}

void SingleInstance::Close() {
    if (server_) {
        server_->close();
        server_.reset();
        QLocalServer::removeServer(QString::fromStdString(SocketPath()));
    }
    if (lockFd_ >= 0) {
        close(lockFd_);
        lockFd_ = -1;
    }
}

}  // namespace tessel
