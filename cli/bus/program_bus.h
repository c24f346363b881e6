// tesselctl's way to the running Tessel program on the session bus: a named connection of its own, closed when
// done with (a connection left open would still take messages while the process ends, after Qt's type registry
// is gone), and the calls and property reads every command makes through it.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <string>

namespace tessel::cli {

class ProgramBus {
public:
    explicit ProgramBus(const char* connectionName);
    ~ProgramBus();
    ProgramBus(const ProgramBus&) = delete;
    ProgramBus& operator=(const ProgramBus&) = delete;

    // The reply of a method of the program's object; an error reply when it refused or did not answer in time.
    QDBusMessage Call(const char* interface, const char* method, const QVariantList& arguments, int timeoutMs);
    // A property of one of the object's interfaces; nullopt when the answer is not one.
    std::optional<QVariant> Property(const char* interface, const char* name, int timeoutMs);

private:
    friend std::unique_ptr<ProgramBus> ConnectToProgram(const char* connectionName);
    bool ProgramRunning();

    const char* name_;
    QDBusConnection connection_;
};

// Qt's bus thread is stopped by a destructor that runs as the process ends, and it lets go of its own data only
// after that destructor has seen it stop: a process that ended straight away could end with the thread half torn
// down, which leak checkers report as Qt's thread data lost. Called before the first connection, this makes the
// end of the process wait (briefly, bounded) for the thread to be gone.
void EndWithTheBusThread();

// A connection when there is a session bus and the program owns its name on it; nullptr otherwise, without
// starting a bus: the bus library would otherwise launch a bus daemon of its own on an X display, to find in it
// no program at all.
std::unique_ptr<ProgramBus> ConnectToProgram(const char* connectionName);

// The one line that says why a call failed: the program's own message for its named errors (and for
// org.freedesktop.DBus.Error.InvalidArgs where the interface answers bad arguments with its own words), else
// the error's name and text.
std::string CallFailureText(const QDBusMessage& reply, bool invalidArgsInProgramsWords = false);

}  // namespace tessel::cli
