#pragma once
// Raised when a value cannot be written as AMF3 (a length or integer beyond the format's range).

#include "engine/app/Error.hpp"

namespace vesk::engine::amf {

class EncodeError : public Error {
public:
    explicit EncodeError(const std::string& message) : Error(message) {}
};

} // namespace vesk::engine::amf
