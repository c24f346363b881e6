// The input nodes reads open: one end of a socket pair per open, fed by the simulated keyboard.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "portmux/hid/input_node.h"
#include "tests/portmux/hid/double_world.h"

namespace tessel::hid {

using namespace tessel::test::hidapi_double;

// An absent interface is reported as ENOENT even while nodes are refused, because presence is
// checked first.
int OpenInputNode(const std::string& path) {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    const auto itf = std::find_if(world.interfaces.begin(), world.interfaces.end(),
                                  [&](const InterfaceModel& i) { return i.path == path && Present(world, i); });
    if (itf == world.interfaces.end()) {
        errno = ENOENT;
        return -1;
    }
    if (world.refuseNodes) {
        errno = EACCES;
        return -1;
    }
    int ends[2];
    // Non-blocking, so a read with no report waiting fails at once instead of hanging the reader.
    // If no pair can be made, errno stays as socketpair set it.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return -1;
    const int generation = itf->keyboard >= 0 ? world.keyboards[itf->keyboard].generation : 0;
    // The reader gets ends[0]; ends[1] stays here as the keyboard's side.
    world.nodes.push_back({path, itf->role, itf->keyboard, generation, ends[0], ends[1]});
    return ends[0];
}

void CloseInputNode(int node) {
    if (node < 0) return;
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    const auto it = std::find_if(world.nodes.begin(), world.nodes.end(),
                                 [&](const InputNodeModel& n) { return n.readerEnd == node; });
    if (it == world.nodes.end()) {
        ++world.breaches;  // never opened, or closed twice
        return;
    }
    close(it->readerEnd);
    close(it->keyboardEnd);
    // Closed and erased under one lock: otherwise a new open could be given the same descriptor
    // number while the old entry is still listed under it.
    world.nodes.erase(it);
}

}  // namespace tessel::hid
