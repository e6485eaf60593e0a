#pragma once
// A glow around the object's shape: its alpha blurred by blurX/blurY points, raised by
// `strength`, drawn in `color` at `alpha` beneath the object.

#include "engine/display/FragmentFilter.hpp"

#include <cstdint>

namespace vesk::engine {

class GlowFilter : public FragmentFilter {
public:
    struct Options {
        std::uint32_t color = 0xFFFF00;
        float alpha = 1;
        float blurX = 4;
        float blurY = 4;
        float strength = 1;
    };

    GlowFilter() = default;
    explicit GlowFilter(const Options& options) : options_(options) {}

    [[nodiscard]] const Options& options() const { return options_; }
    void setOptions(const Options& options) { options_ = options; }

    [[nodiscard]] float paddingX() const override { return options_.blurX; }
    [[nodiscard]] float paddingY() const override { return options_.blurY; }

private:
    Options options_;
};

} // namespace vesk::engine
