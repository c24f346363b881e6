// Counts the times a file is replaced in its folder by a rename onto its name (the simulated keyboard saves its
// memory after each write it takes by replacing its state file), so a test can tell how often the keyboard was
// written.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace tessel::test {

class ReplacementCounter {
public:
    explicit ReplacementCounter(const std::filesystem::path& file) : name_(file.filename().string()) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO);
    }
    ReplacementCounter(const ReplacementCounter&) = delete;
    ReplacementCounter& operator=(const ReplacementCounter&) = delete;
    ~ReplacementCounter() {
        if (fd_ >= 0) close(fd_);
    }
    // Reads events until none has come for quiet; the number of replacements of the file since the last count.
    int CountUntilQuiet(std::chrono::milliseconds quiet) {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        pollfd p{fd_, POLLIN, 0};
        while (poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
            const ssize_t length = read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name_ == event->name) ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    std::string name_;
    int fd_ = -1;
};

}  // namespace tessel::test
