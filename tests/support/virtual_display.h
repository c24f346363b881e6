// A virtual X display for process tests: Xvfb started on the first free display number of a range and waited
// for until it answers; stopped again with Stop or when the object goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace tessel::test {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { Stop(); }

    // Starts Xvfb with the screen ("1280x1024x24") on the first display number in [first, last) that no other
    // server holds. False, with nothing left running, when Xvfb is missing or no display came up.
    bool Start(int first, int last, const char* screen) {
        if (access(kXvfb, X_OK) != 0) return false;
        for (int n = first; n < last && name_.empty(); ++n) {
            if (InUse(n)) continue;
            name_ = ":" + std::to_string(n);
            pid_ = fork();
            if (pid_ == 0) {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execl(kXvfb, "Xvfb", name_.c_str(), "-nolisten", "tcp", "-screen", "0", screen,
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            if (!WaitUntilAnswering()) Kill(SIGKILL);
        }
        return !name_.empty();
    }

    // Stops the server; a later Start begins afresh.
    void Stop() {
        if (pid_ > 0) Kill(SIGTERM);
    }

    // ":90" and so on; empty while no display runs.
    const std::string& Name() const { return name_; }

private:
    static constexpr const char* kXvfb = "/usr/bin/Xvfb";

    static bool InUse(int n) {
        return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
               std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock");
    }
    bool Answers() const { return std::system(("DISPLAY=" + name_ + " xwininfo -root >/dev/null 2>&1").c_str()) == 0; }
    // Until the display answers, or the server has ended (another one took the number first), or 10 s.
    bool WaitUntilAnswering() {
        using namespace std::chrono_literals;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!Answers()) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    void Kill(int signal) {
        if (pid_ > 0) {
            kill(pid_, signal);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        name_.clear();
    }

    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace tessel::test
