// The private message bus of the tests now lives in tests/support; this name stays for the tests that still
// include it from here.
#pragma once

#include "tests/support/private_bus.h"
