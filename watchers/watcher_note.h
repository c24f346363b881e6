// What the rules dialog and tesselctl info say about the active watcher when it does not see every window, or
// about why none works: one language key per problem, the extension's UUID put in where the text names it.
#pragma once

#include <string>

#include "base/text_source.h"
#include "watchers/window_watcher.h"

namespace tessel {

// The language key of problem's note; empty for None.
const char* WatcherNoteKey(WatcherProblem problem);

// The note in the user's language, with the status's detail in place of %s; empty when there is no problem.
std::string WatcherNote(const WatcherStatus& status, const TextSource& texts);

}  // namespace tessel
