#pragma once
// JSON that does not map onto the protocol schema; the message starts with the JSON path.

#include "engine/app/Error.hpp"

namespace vesk::content {

class JsonMappingError : public engine::Error {
public:
    explicit JsonMappingError(const std::string& message) : Error(message) {}
    [[nodiscard]] std::string name() const override { return "JsonMappingError"; }
};

} // namespace vesk::content
