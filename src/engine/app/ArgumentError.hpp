#pragma once
// An argument outside what an operation accepts.

#include "engine/app/Error.hpp"

namespace vesk::engine {

class ArgumentError : public Error {
public:
    explicit ArgumentError(const std::string& message) : Error(message) {}
    [[nodiscard]] std::string name() const override { return "ArgumentError"; }
};

} // namespace vesk::engine
