#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel::bench {

namespace {

// How long Xvfb may take to say which display it serves.
constexpr int kStartTimeoutMs = 10000;
// The screen: larger than the main window, at the colour depth of a desktop.
constexpr const char* kScreen = "1600x1200x24";
// The exit status of the child when Xvfb could not be run (as a shell reports it).
constexpr int kXvfbDidNotRun = 127;

// Reads the display number Xvfb writes (digits, then a newline) on fd; empty when it never comes.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, kStartTimeoutMs) > 0 && read(fd, &c, 1) == 1 && c != '\n') number += c;
    return c == '\n' ? number : std::string();
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        fcntl(fds[1], F_SETFD, 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        // -br: a black root window, so that a window's area stays black until the window has drawn itself.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", kScreen, "-br", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(kXvfbDidNotRun);
    }
    close(fds[1]);
    if (pid_ > 0) {
        const std::string number = ReadDisplayNumber(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    close(fds[0]);
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

}  // namespace tessel::bench
