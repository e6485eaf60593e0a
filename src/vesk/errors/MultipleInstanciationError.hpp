#pragma once
// Raised by the second construction of a singleton: "<Class> multiple instanciation", or
// "multiple instanciation" alone when no class name is given.

#include "engine/app/IllegalOperationError.hpp"

#include <string>

namespace vesk::errors {

class MultipleInstanciationError : public engine::IllegalOperationError {
public:
    explicit MultipleInstanciationError(const std::string& className = {})
        : engine::IllegalOperationError(className.empty() ? "multiple instanciation"
                                                          : className + " multiple instanciation")
    {
    }
};

} // namespace vesk::errors
