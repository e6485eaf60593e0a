/*
 * Builds colour adjustments as 4 x 5 matrices and folds them into the one matrix the filter holds.
 * Each helper fills in a matrix and passes it to concat, so adjustments pile up in call order
 * until reset. Both concat and reset raise the change count, even when the values come out the
 * same.
 */
#include "engine/display/ColorMatrixFilter.hpp"

namespace vesk::engine {

namespace {

constexpr ColorMatrixFilter::Values IDENTITY = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
constexpr float LUMA_R = 0.299f;
constexpr float LUMA_G = 0.587f;
constexpr float LUMA_B = 0.114f;

} // namespace

ColorMatrixFilter::ColorMatrixFilter() : matrix_(IDENTITY) {}

ColorMatrixFilter::ColorMatrixFilter(const Values& matrix) : matrix_(matrix) {}

void ColorMatrixFilter::reset()
{
    matrix_ = IDENTITY;
    ++changes_;
}

bool ColorMatrixFilter::isIdentity() const
{
    // Compares floats exactly, so adjustments that cancel out only up to rounding do not count as
    // identity.
    return matrix_ == IDENTITY;
}

void ColorMatrixFilter::concat(const Values& other)
{
    Values result{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            // Column 4 acts as if a fifth row 0 0 0 0 1 existed: other's own offset is added to
            // its weights times the old offsets. Two offsets of 51 thus make 102.
            float v = col == 4 ? other[static_cast<std::size_t>(row * 5 + 4)] : 0;
            for (int k = 0; k < 4; ++k) {
                v += other[static_cast<std::size_t>(row * 5 + k)] *
                     matrix_[static_cast<std::size_t>(k * 5 + col)];
            }
            result[static_cast<std::size_t>(row * 5 + col)] = v;
        }
    }
    matrix_ = result;
    ++changes_;
}

void ColorMatrixFilter::tint(std::uint32_t rgb, float amount)
{
    const float r = static_cast<float>((rgb >> 16) & 0xFF) / 255;
    const float g = static_cast<float>((rgb >> 8) & 0xFF) / 255;
    const float b = static_cast<float>(rgb & 0xFF) / 255;
    const float q = 1 - amount;
    const float rA = amount * r;
    const float gA = amount * g;
    const float bA = amount * b;
    // An amount of 0 leaves the identity; at 1 each output channel is the pixel's luminance times
    // that channel of the tint.
    concat({q + rA * LUMA_R,
            rA * LUMA_G,
            rA * LUMA_B,
            0,
            0, //
            gA * LUMA_R,
            q + gA * LUMA_G,
            gA * LUMA_B,
            0,
            0, //
            bA * LUMA_R,
            bA * LUMA_G,
            q + bA * LUMA_B,
            0,
            0, //
            0,
            0,
            0,
            1,
            0});
}

void ColorMatrixFilter::adjustBrightness(float value)
{
    const float o = value * 255;
    concat({1, 0, 0, 0, o, 0, 1, 0, 0, o, 0, 0, 1, 0, o, 0, 0, 0, 1, 0});
}

void ColorMatrixFilter::adjustSaturation(float value)
{
    const float s = value + 1;
    // The luminance weights add up to 1, so each colour row adds up to i + s = 1 and greys stay as
    // they are. A value of -1 gives s = 0 and i = 1, three equal luminance rows.
    const float i = 1 - s;
    const float r = i * LUMA_R;
    const float g = i * LUMA_G;
    const float b = i * LUMA_B;
    concat({r + s, g, b, 0, 0, r, g + s, b, 0, 0, r, g, b + s, 0, 0, 0, 0, 0, 1, 0});
}

void ColorMatrixFilter::adjustOffsets(float red, float green, float blue, float alpha)
{
    concat({1, 0, 0, 0, red, 0, 1, 0, 0, green, 0, 0, 1, 0, blue, 0, 0, 0, 1, alpha});
}

} // namespace vesk::engine
