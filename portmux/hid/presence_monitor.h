// Counts the keyboards each read's selector matches, every kPresencePoll while reads exist, and tells the reads
// whose count changed. Its thread ends when the last read has ended and starts again with the next read.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "portmux/hid/read_request.h"

namespace tessel::hid {

class PresenceMonitor {
public:
    void Watch(std::shared_ptr<ReadRequest> read);

private:
    void Run();
    // The reads still in force, or none (and the thread marked stopped) when every read has ended.
    std::vector<std::shared_ptr<ReadRequest>> LiveReads();

    std::mutex mutex_;
    std::vector<std::shared_ptr<ReadRequest>> reads_;
    bool running_ = false;
};

}  // namespace tessel::hid
