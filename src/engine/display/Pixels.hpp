#pragma once
// Straight-alpha RGBA pixels, rows top first.

#include <cstdint>
#include <vector>

namespace vesk::engine {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

} // namespace vesk::engine
