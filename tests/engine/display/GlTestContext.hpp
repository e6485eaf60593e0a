#pragma once
// A hidden offscreen window with a current GLES context and a renderer, for drawing tests.

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Pixels.hpp"
#include "engine/display/Renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace vesk::engine::testing {

struct GlTestContext {
    SdlWindow window;
    std::unique_ptr<Renderer> renderer;

    explicit GlTestContext(int width = 640, int height = 1136)
        : window({.width = width, .height = height, .headless = true}), renderer(std::make_unique<Renderer>())
    {
    }
    ~GlTestContext() { renderer.reset(); }
};

// BGRA pixels with straight alpha: a colour gradient with a transparent border ring.
inline std::vector<std::uint8_t> gradientBgra(int w, int h)
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto i = static_cast<std::size_t>((y * w + x) * 4);
            px[i] = static_cast<std::uint8_t>(255 * y / std::max(1, h - 1));     // blue
            px[i + 1] = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) * 200);  // green checker
            px[i + 2] = static_cast<std::uint8_t>(255 * x / std::max(1, w - 1)); // red
            const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            px[i + 3] = edge ? 0 : (x < 6 ? 128 : 255);
        }
    }
    return px;
}

// The largest difference of any channel of any pixel, or 256 when the sizes differ.
inline int maxChannelDifference(const Pixels& a, const Pixels& b)
{
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
        return 256;
    }
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return worst;
}

inline std::span<const std::uint8_t> pixelAt(const Pixels& p, int x, int y)
{
    return std::span<const std::uint8_t>(p.rgba).subspan(static_cast<std::size_t>((y * p.width + x) * 4), 4);
}

} // namespace vesk::engine::testing
