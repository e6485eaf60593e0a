#pragma once
// What a run of quads is drawn with, besides texture, blend mode and clip: a shader and its values.

#include <array>

namespace vesk::engine::detail {

struct DrawEffect {
    enum class Kind { Basic, ColorMatrix, Blur, Glow };
    Kind kind = Kind::Basic;
    std::array<float, 20> values{};

    friend bool operator==(const DrawEffect&, const DrawEffect&) = default;
};

} // namespace vesk::engine::detail
