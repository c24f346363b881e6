// Serving the window thread's event loop while a benchmark waits: the thread sleeps in the loop as the running
// program's does, and is never kept busy by the wait itself.
#pragma once

#include <chrono>
#include <functional>

namespace tessel::bench {

// How often the condition is asked.
inline constexpr std::chrono::milliseconds kConditionPoll{5};

// Runs the window thread's event loop until done() holds or limit has passed; returns done().
bool ServeWindowUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Runs the window thread's event loop for span.
void ServeWindowFor(std::chrono::milliseconds span);

}  // namespace tessel::bench
