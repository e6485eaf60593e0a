#pragma once
// Raised where a class of static members would be constructed. Such classes delete their
// constructors, so in C++ this mostly serves code that refuses an instance at run time.

#include "engine/app/Error.hpp"

namespace vesk::errors {

class StaticClassError : public engine::Error {
public:
    StaticClassError() : engine::Error("Cannot instantiate static class") {}
    [[nodiscard]] std::string name() const override { return "StaticClassError"; }
};

} // namespace vesk::errors
