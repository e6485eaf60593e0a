#pragma once
// Raised for AMF3 input that is malformed, truncated or uses a form the codec refuses.

#include "engine/app/Error.hpp"

namespace vesk::engine::amf {

class DecodeError : public Error {
public:
    explicit DecodeError(const std::string& message) : Error(message) {}
};

} // namespace vesk::engine::amf
