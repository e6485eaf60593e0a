#pragma once
// A 4 x 5 colour matrix applied to every pixel (straight colours): rows red, green, blue, alpha;
// the fifth column is an offset on the 0..255 scale. The helpers concatenate onto the matrix.

#include "engine/display/FragmentFilter.hpp"

#include <array>
#include <cstdint>

namespace vesk::engine {

class ColorMatrixFilter : public FragmentFilter {
public:
    using Values = std::array<float, 20>;

    ColorMatrixFilter();
    explicit ColorMatrixFilter(const Values& matrix);

    [[nodiscard]] const Values& matrix() const { return matrix_; }
    void setMatrix(const Values& matrix)
    {
        matrix_ = matrix;
        ++changes_;
    }
    // Grows each time the matrix is set or changed.
    [[nodiscard]] std::uint64_t changes() const { return changes_; }
    void reset();
    // Applies `other` after the current matrix.
    void concat(const Values& other);

    // Tints toward 0xRRGGBB by an amount in [0, 1] (luminance kept, hue taken from the colour).
    void tint(std::uint32_t rgb, float amount = 1);
    // -1 turns every pixel black, 1 white (alpha kept).
    void adjustBrightness(float value);
    // -1 grey, 0 unchanged, above 0 more saturated.
    void adjustSaturation(float value);
    // Adds offsets (0..255 scale) to the channels.
    void adjustOffsets(float red, float green, float blue, float alpha = 0);

    [[nodiscard]] bool isIdentity() const;

private:
    Values matrix_;
    std::uint64_t changes_ = 0;
};

} // namespace vesk::engine
