// Every hidapi call the library makes, and its failure traces. hidapi keeps one process-wide error string that
// enumerating and opening replace, so these calls never overlap: each takes the one hidapi lock. Reads do not go
// through hidapi: each read thread reads its interface's node itself (input_node.h).
#pragma once

#include <hidapi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "portmux/hid/interface_filter.h"

namespace tessel::hid {

// hid_init; true when hidapi is ready.
bool StartHidapi();

// Device paths of the interfaces that match, each once, in enumeration order.
std::vector<std::string> MatchingPaths(const InterfaceFilter& filter);

// nullptr when the interface cannot be opened (gone, or no permission).
hid_device* OpenInterface(const std::string& path);
void CloseInterface(hid_device* handle);

// hidapi's results: bytes written, or -1.
int WriteOutputReport(hid_device* handle, const uint8_t* data, std::size_t length);
int WriteFeatureReport(hid_device* handle, const uint8_t* data, std::size_t length);

// Failures are traced to standard error while the trace level is above 0 (Debug export, or the environment
// variable TESSEL_PORTMUX_DEBUG at Init).
int SetTraceLevel(int level);  // returns the previous level
void TraceLevelFromEnvironment();
void TraceDeviceError(const char* what, hid_device* handle);
// A failure outside hidapi: what, then detail when given.
void Trace(const char* what, const char* detail);
// A failed system call on subject (a path), with the system's words for error.
void TraceSystemError(const char* what, const std::string& subject, int error);

}  // namespace tessel::hid
