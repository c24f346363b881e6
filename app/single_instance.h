// The single-instance rule over a local socket named after the instance mutex ("HX42TR7C"). The first
// instance holds a lock file for its whole life and listens on the socket; a later instance finds the lock
// held, connects, hands over OPEN or KILL and ends. Both files live in the user's private runtime folder, so
// another account can neither reach the socket nor take the lock. A socket left by a process that died is
// removed: the lock dies with its process.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/runtime_folder.h"

class QLocalServer;
class QLocalSocket;

namespace tessel {

constexpr const char* kInstanceName = "HX42TR7C";

// The four-letter requests a second instance hands over.
enum class InstanceRequest { Open, Kill };

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Called on the window thread for each request that arrives; returns once it has been handled.
    using RequestHandler = std::function<void(InstanceRequest)>;

    explicit SingleInstance(std::string runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Tries to become the first instance. True: this process holds the lock. False: another instance runs
    // (or error is set when the lock file cannot be opened).
    bool TryAcquire(std::string* error);

    // First instance: removes a stale socket and listens. False with error on failure.
    bool Listen(RequestHandler handler, std::string* error);

    // Later instance: connects to the running one, hands over the request and waits until it is handled.
    // False with error when the running instance does not answer in time.
    bool HandOver(InstanceRequest request, std::chrono::milliseconds timeout, std::string* error);

    // Stops listening, removes the socket and releases the lock (exit sequence).
    void Close();

    std::string SocketPath() const;
    std::string LockPath() const;

private:
    void OnNewConnection();
    void OnReadable(QLocalSocket* socket);

    std::string folder_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
    RequestHandler handler_;
};

}  // namespace tessel
