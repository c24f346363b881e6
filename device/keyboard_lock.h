// The lock that keeps two programs from talking to the same keyboard at once: an advisory lock (flock) on a file
// per keyboard in the user's private runtime folder, held by whoever talks to the keyboard for a whole exchange
// or update sequence. The file names the holder (program name and process id) so that a program that waits in
// vain can say who keeps the keyboard. The lock dies with its process.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tessel {

// How long a program waits for another program's exchange or update sequence to end before it gives up: longer
// than the longest sequence (a whole restore of keys and macros takes a few seconds on the keyboard), short
// enough that a user is told soon that another program keeps the keyboard.
inline constexpr std::chrono::milliseconds kKeyboardLockWait{5000};
// How often a waiting program tries the lock again.
inline constexpr std::chrono::milliseconds kKeyboardLockPoll{20};

// The lock file of the keyboard with this vendor and product id, in runtimeFolder's "tessel" folder.
std::filesystem::path KeyboardLockPath(const std::filesystem::path& runtimeFolder, uint16_t vendor, uint16_t product);

class KeyboardLock {
public:
    // program: the name the lock file records for this process (with its pid).
    KeyboardLock(std::filesystem::path file, std::string program,
                 std::chrono::milliseconds wait = kKeyboardLockWait);
    ~KeyboardLock();
    KeyboardLock(const KeyboardLock&) = delete;
    KeyboardLock& operator=(const KeyboardLock&) = delete;

    // Takes the lock, waiting up to the bound. False when another program kept it all along (Holder() then
    // names it) or the lock file cannot be made (Holder() then says so).
    bool Acquire();
    void Release();

    // Who kept the keyboard at the last failed Acquire: "tessel (pid 1234)", or empty when the file did not
    // name anyone.
    const std::string& Holder() const { return holder_; }
    // Why the last Acquire failed when the lock file itself could not be used; empty otherwise.
    const std::string& Error() const { return error_; }

private:
    bool OpenFile();
    void RecordHolder();  // writes this process's name and pid into the held file
    std::string ReadHolder() const;

    const std::filesystem::path file_;
    const std::string program_;
    const std::chrono::milliseconds wait_;
    int fd_ = -1;
    bool held_ = false;
    std::string holder_;
    std::string error_;
};

}  // namespace tessel
