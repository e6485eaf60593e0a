#pragma once
// An uncaught-error handler for tests that keeps the text of every error it is given.

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace vesk::testing {

inline std::function<void(const std::exception_ptr&)> collectErrorTexts(std::vector<std::string>& texts)
{
    return [&texts](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            texts.emplace_back(e.what());
        }
    };
}

} // namespace vesk::testing
