/*
 * Keeps a handle and a name for each semaphore opened, since closing needs the handle and
 * unlinking the name.
 */
#include "app/named_events.h"

#include <cstdio>

#ifndef _WIN32
#include <fcntl.h>
#include <semaphore.h>
#endif

namespace tessel {

// Two digits are a minimum: 1 gives "01", 208 stays "208".
std::string NamedEventName(int number) {
    char name[64];
    std::snprintf(name, sizeof name, "%sMain_%02d", kNamedEventPrefix, number);
    return name;
}

NamedEvents::~NamedEvents() { Close(); }

int NamedEvents::Create() {
#ifndef _WIN32
    for (int n = 1; n <= kNamedEventCount; ++n) {
        // POSIX semaphore names begin with a slash.
        const std::string name = "/" + NamedEventName(n);
        // Owner-only, value 0: not signalled. An existing semaphore of this user is reused as it stands.
        sem_t* sem = sem_open(name.c_str(), O_CREAT, 0600, 0);
        if (sem == SEM_FAILED) continue;
        handles_.push_back({sem, name});
    }
#endif
    return Count();
}

void NamedEvents::Close() {
#ifndef _WIN32
    for (const Handle& h : handles_) {
        sem_close(static_cast<sem_t*>(h.semaphore));
        sem_unlink(h.name.c_str());
    }
#endif
    // Emptying the list makes a second Close, such as the destructor's, do nothing.
    handles_.clear();
}

}  // namespace tessel
