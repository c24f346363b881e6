// A private X display for the benchmark: an Xvfb server on a display number it chooses itself, with a black
// root window and no window manager, ended when this goes.
#pragma once

#include <sys/types.h>

#include <string>

namespace tessel::bench {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when Xvfb could not be started (not installed, or it failed).
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace tessel::bench
