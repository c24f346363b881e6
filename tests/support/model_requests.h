// A request to the keyboard model, waited for in a test: the event loop runs until the request's done callback
// has been called, and its result is returned (a timeout is a failure of its own).
#pragma once

#include <optional>

#include "service/keyboard_model.h"
#include "tests/support/qt_helpers.h"

namespace tessel::test {

template <typename Ask>
ServiceResult AwaitRequest(Ask ask, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto result = std::make_shared<std::optional<ServiceResult>>();
    ask([result](ServiceResult r) { *result = std::move(r); });
    if (!WaitFor([&] { return result->has_value(); }, limit))
        return ServiceResult::Failed(ServiceError::Refused, "the request did not finish in time");
    return **result;
}

}  // namespace tessel::test
