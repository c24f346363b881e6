// The device node a read takes its input reports from. hidapi's reads cannot wait on a second descriptor, so a
// read opens the interface's hidraw node itself and polls it beside its wake signal: it sleeps until a report
// arrives, the keyboard goes away or the read is cancelled. hidraw hands over one report per read() and, once
// its keyboard is gone, flags the node POLLHUP/POLLERR and fails reads.
//
// libportmux.so takes these from input_node.cpp; the tests link their own, which play the keyboard.
#pragma once

#include <string>

namespace tessel::hid {

// The node at path (hidapi's path of a hidraw interface), opened for reading, non-blocking and closed on exec;
// -1 with errno set when it cannot be opened.
int OpenInputNode(const std::string& path);
void CloseInputNode(int node);

}  // namespace tessel::hid
