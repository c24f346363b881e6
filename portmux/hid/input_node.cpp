/*
 * Opens hidraw nodes for non-blocking reads and closes them, ignoring the -1 of a failed open.
 */
#include "portmux/hid/input_node.h"

#include <fcntl.h>
#include <unistd.h>

namespace tessel::hid {

int OpenInputNode(const std::string& path) { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

void CloseInputNode(int node) {
    if (node >= 0) close(node);
}

}  // namespace tessel::hid
