// A descriptor one thread polls and others make readable to wake it (an eventfd). Signals that come before the
// sleeper clears it are never lost: they leave it readable.
#pragma once

namespace tessel::hid {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // False when the descriptor could not be made (the process is out of descriptors).
    bool Valid() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    void Signal();
    // Makes the descriptor unreadable again; the sleeper calls it before it looks for what it was woken for.
    void Clear();

private:
    int fd_;
};

}  // namespace tessel::hid
