/*
 * Captures message and stack at construction; toString() puts the overridable kind before the
 * message.
 */
#include "engine/app/Error.hpp"

namespace vesk::engine {

Error::Error(const std::string& message) : std::runtime_error(message), stackTrace_(StackTrace::capture(1)) {}

std::string Error::toString() const
{
    return name() + ": " + what();
}

} // namespace vesk::engine
