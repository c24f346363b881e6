// The requests in force, by id: reads (until DeleteRequestFromUnitId) and status writes (whose ids the program
// keeps only to delete them again).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "portmux/hid/read_request.h"

namespace tessel::hid {

class RequestRegistry {
public:
    // A fresh id, never 0.
    uint32_t NextId();

    void AddRead(std::shared_ptr<ReadRequest> read);
    void AddStatusWrite(uint32_t id);

    // Ends the request with this id; false when there is none.
    bool Remove(uint32_t id);

    // Ends every request.
    void RemoveAll();

private:
    std::mutex mutex_;
    uint32_t lastId_ = 0;
    std::vector<std::shared_ptr<ReadRequest>> reads_;
    std::vector<uint32_t> statusWrites_;
};

}  // namespace tessel::hid
