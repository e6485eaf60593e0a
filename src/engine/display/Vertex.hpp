#pragma once
// One vertex as the renderer takes it: position, root-texture coordinate and a colour with
// premultiplied alpha packed as bytes R, G, B, A.

#include <cstdint>

namespace vesk::engine {

struct Vertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    std::uint32_t color = 0xFFFFFFFF;
};
static_assert(sizeof(Vertex) == 20);

// Packs 0xRRGGBB and an alpha in [0, 1] into a premultiplied vertex colour.
[[nodiscard]] inline std::uint32_t packPremultiplied(std::uint32_t rgb, float alpha)
{
    const auto scale = [alpha](std::uint32_t channel) {
        return static_cast<std::uint32_t>(static_cast<float>(channel) * alpha + 0.5f);
    };
    const std::uint32_t r = scale((rgb >> 16) & 0xFF);
    const std::uint32_t g = scale((rgb >> 8) & 0xFF);
    const std::uint32_t b = scale(rgb & 0xFF);
    const std::uint32_t a = static_cast<std::uint32_t>(alpha * 255 + 0.5f);
    return r | (g << 8) | (b << 16) | (a << 24);
}

} // namespace vesk::engine

namespace vesk::engine {

// Scales every byte of a premultiplied colour by an alpha in [0, 1].
[[nodiscard]] inline std::uint32_t scaleColor(std::uint32_t color, float alpha)
{
    const auto k = static_cast<std::uint32_t>(alpha * 256 + 0.5f);
    const std::uint32_t rb = ((color & 0x00FF00FFu) * k >> 8) & 0x00FF00FFu;
    const std::uint32_t ga = (((color >> 8) & 0x00FF00FFu) * k) & 0xFF00FF00u;
    return rb | ga;
}

} // namespace vesk::engine
