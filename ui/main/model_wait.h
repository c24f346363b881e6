// A request to the keyboard model whose outcome the window needs before it goes on (a profile switch, the
// configuration read again): the window's event loop runs meanwhile, so it keeps painting and answering, and only
// the caller's step waits.
#pragma once

#include <QEventLoop>
#include <memory>
#include <optional>

namespace tessel {

// ask(done) starts the request; done(result) ends the wait. Returns the result given to done.
template <typename Result, typename Ask>
Result WaitForModel(Ask ask) {
    auto result = std::make_shared<std::optional<Result>>();
    auto loop = std::make_shared<QEventLoop>();
    ask([result, loop](const Result& r) {
        *result = r;
        loop->quit();
    });
    if (!result->has_value()) loop->exec();
    return **result;
}

}  // namespace tessel
