// The built libportmux.so, bound by path as the program binds it (over the real hidapi, so no keyboard needed).
#include <gtest/gtest.h>

#include "abi/check_value.h"
#include "device/request_library.h"

namespace tessel {
namespace {

TEST(HidSharedLibrary, ExportsTheTwelveFunctionsAndRefusesAWrongCheckValue) {
    const LibraryBinding binding = BindRequestLibrary(std::string(TESSEL_OUTPUT_DIR) + "/libportmux.so");
    ASSERT_TRUE(binding.library) << binding.error;
    const RequestLibrary& lib = *binding.library;
    const Selector s = CommandSelector();
    const uint32_t check = ComputeCheckValue(s, 0, 0, {});
    // Whatever is plugged into this machine, a wrong check value is refused and a right one counts.
    EXPECT_EQ(lib.RequestGetDeviceCount(s.data(), 0, 0, check + 1, nullptr), 0);
    EXPECT_GE(lib.RequestGetDeviceCount(s.data(), 0, 0, check, nullptr), 0);
    EXPECT_EQ(lib.DeleteRequestFromUnitId(12345), 0);
}

}  // namespace
}  // namespace tessel
