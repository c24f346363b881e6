// The twelve exports of a request library as one table of function pointers: what the program binds by name,
// and what an in-process library (the simulated keyboard in tests, the hidapi library's own tests) hands over.
#pragma once

#include "abi/portmux_abi.h"

namespace tessel {

// All twelve must be present; the program calls only the first six.
struct RequestLibrary {
    PortmuxInitFn Init = nullptr;
    PortmuxGetDeviceCountFn RequestGetDeviceCount = nullptr;
    PortmuxWriteFn RequestWriteOne = nullptr;
    PortmuxAsyncReadFn RequestAsyncRead = nullptr;
    PortmuxStatusWriteFn RequestStatusWrite = nullptr;
    PortmuxDeleteByIdFn DeleteRequestFromUnitId = nullptr;
    PortmuxDebugFn Debug = nullptr;
    PortmuxEndFn End = nullptr;
    PortmuxDeleteByHandleFn DeleteRequestFromHandle = nullptr;
    PortmuxWriteFn RequestWrite = nullptr;
    PortmuxStatusGetFn RequestStatusGet = nullptr;
    PortmuxStatusSetFeatureFn RequestStatusSetFeature = nullptr;
};

}  // namespace tessel
