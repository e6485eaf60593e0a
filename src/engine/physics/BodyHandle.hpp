#pragma once
// A body of a physics space as its callers hold it: a slot and the generation of the body in it.
// Once the body is destroyed the handle is stale, and the space ignores it.

#include <cstdint>

namespace vesk::engine {

struct BodyHandle {
    std::uint32_t index = 0;
    // 0 only in the null handle; every body made by a space has a generation from 1.
    std::uint32_t generation = 0;

    [[nodiscard]] bool isNull() const { return generation == 0; }
    friend bool operator==(const BodyHandle&, const BodyHandle&) = default;
};

} // namespace vesk::engine
