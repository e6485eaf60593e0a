#pragma once
// A pack that cannot be read or applied: the unpacker's report code and level, with a message
// for tools and logs.

#include <stdexcept>
#include <string>

namespace vesk::native::resunpack {

class PackError : public std::runtime_error {
public:
    PackError(const char* code, int level, const std::string& message)
        : std::runtime_error(message), code_(code), level_(level)
    {
    }

    [[nodiscard]] const char* code() const { return code_; }
    [[nodiscard]] int level() const { return level_; }

private:
    const char* code_;
    int level_;
};

} // namespace vesk::native::resunpack
