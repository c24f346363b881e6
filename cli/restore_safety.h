// The copy of the keyboard's configuration that restore makes before it sends anything; it lives in profiles/,
// where the running program's restore uses the same code.
#pragma once

#include "profiles/restore_safety.h"

namespace tessel::cli {

using tessel::kBeforeRestoreFile;
using tessel::kEarlierCopySuffix;
using tessel::SaveBeforeRestore;
using tessel::StateFolder;

}  // namespace tessel::cli
