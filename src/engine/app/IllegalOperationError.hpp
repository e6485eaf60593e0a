#pragma once
// An operation called in a state that does not allow it.

#include "engine/app/Error.hpp"

namespace vesk::engine {

class IllegalOperationError : public Error {
public:
    explicit IllegalOperationError(const std::string& message = {}) : Error(message) {}
    [[nodiscard]] std::string name() const override { return "IllegalOperationError"; }
};

} // namespace vesk::engine
