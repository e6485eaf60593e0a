#pragma once
// The one base of every error the system throws; what() is the exact message text.

#include <stdexcept>
#include <string>

namespace vesk::engine {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vesk::engine
