#include "device/keyboard_lock.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace {

constexpr const char* kLockFolder = "tessel";
constexpr std::size_t kHolderTextMax = 256;  // more than "name pid\n" ever takes; the rest is not read

}  // namespace

std::filesystem::path KeyboardLockPath(const std::filesystem::path& runtimeFolder, uint16_t vendor, uint16_t product) {
    char name[32];
    std::snprintf(name, sizeof name, "keyboard-%04x-%04x.lock", vendor, product);
    return runtimeFolder / kLockFolder / name;
}

KeyboardLock::KeyboardLock(std::filesystem::path file, std::string program, std::chrono::milliseconds wait)
    : file_(std::move(file)), program_(std::move(program)), wait_(wait) {}

KeyboardLock::~KeyboardLock() {
    Release();
    if (fd_ >= 0) close(fd_);
}

bool KeyboardLock::OpenFile() {
    if (fd_ >= 0) return true;
    const std::string folder = file_.parent_path().string();
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error_ = "The folder " + folder + " cannot be made: " + std::strerror(errno) + ".";
        return false;
    }
    fd_ = open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = "The keyboard lock " + file_.string() + " cannot be opened: " + std::strerror(errno) + ".";
        return false;
    }
    return true;
}

bool KeyboardLock::Acquire() {
    holder_.clear();
    error_.clear();
    if (held_) return true;
    if (!OpenFile()) return false;
    const auto deadline = std::chrono::steady_clock::now() + wait_;
    for (;;) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = "The keyboard lock " + file_.string() + " cannot be taken: " + std::strerror(errno) + ".";
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            holder_ = ReadHolder();
            return false;
        }
        std::this_thread::sleep_for(kKeyboardLockPoll);
    }
    held_ = true;
    RecordHolder();
    return true;
}

// The name goes with the lock: a holder that does not name itself (not a Tessel program) must not be reported as
// the last Tessel program that held it.
void KeyboardLock::Release() {
    if (!held_) return;
    held_ = false;
    if (ftruncate(fd_, 0) != 0) { /* a name left behind is only a courtesy lost; the lock is let go all the same */
    }
    flock(fd_, LOCK_UN);
}

void KeyboardLock::RecordHolder() {
    const std::string text = program_ + " " + std::to_string(getpid()) + "\n";
    if (ftruncate(fd_, 0) != 0) return;  // the name is a courtesy to waiters; the lock holds without it
    [[maybe_unused]] const ssize_t written = pwrite(fd_, text.data(), text.size(), 0);
}

std::string KeyboardLock::ReadHolder() const {
    std::array<char, kHolderTextMax> buffer{};
    const ssize_t length = pread(fd_, buffer.data(), buffer.size(), 0);
    if (length <= 0) return {};
    std::string text(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) return {};  // being written, or not ours
    text.resize(end);
    const std::size_t space = text.rfind(' ');
    if (space == std::string::npos || space == 0 || space + 1 == text.size()) return {};
    const std::string pid = text.substr(space + 1);
    if (pid.find_first_not_of("0123456789") != std::string::npos) return {};
    return text.substr(0, space) + " (pid " + pid + ")";
}

}  // namespace tessel
