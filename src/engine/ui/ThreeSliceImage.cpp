/*
 * Cuts one texture into three Image children side by side or stacked, and rescales them whenever
 * the size changes. The constructor fixes the cut and the natural cap sizes once; setSize() only
 * stores the new size and runs layout(), which derives every scale and position from those fields.
 */
#include "engine/ui/ThreeSliceImage.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"

#include <algorithm>

namespace vesk::engine {

ThreeSliceImage::ThreeSliceImage(const std::shared_ptr<Texture>& texture, float first, float middle,
                                 Direction direction)
    : direction_(direction), width_(texture->width()), height_(texture->height())
{
    const bool vertical = direction == Direction::Vertical;
    const float length = vertical ? texture->height() : texture->width();
    // The first cap is served first, the middle gets what is left and the last cap is the rest, so
    // the three always add up to the texture. For length 100, first 30 and middle 90, the middle
    // is cut to 70 and the last cap is 0.
    first_ = std::clamp(first, 0.0F, length);
    const float mid = std::clamp(middle, 0.0F, length - first_);
    last_ = length - first_ - mid;
    const float starts[3] = {0, first_, first_ + mid};
    const float sizes[3] = {first_, mid, last_};
    for (int i = 0; i < 3; ++i) {
        const Rectangle region = vertical
                                     ? Rectangle{0, starts[i], texture->width(), std::max(sizes[i], 0.01F)}
                                     : Rectangle{starts[i], 0, std::max(sizes[i], 0.01F), texture->height()};
        // A slice of size 0 still gets a region 0.01 long, so layout() can rely on three images.
        slices_[i] = std::make_shared<Image>(Texture::fromTexture(texture, region));
        addChild(slices_[i]);
    }
    layout();
}

void ThreeSliceImage::setSize(float width, float height)
{
    width_ = width;
    height_ = height;
    layout();
}

Rectangle ThreeSliceImage::localBounds() const
{
    return {0, 0, width_, height_};
}

void ThreeSliceImage::layout()
{
    const bool vertical = direction_ == Direction::Vertical;
    const float length = vertical ? height_ : width_;
    const float across = vertical ? width_ : height_;
    // Caps shrink in proportion when the whole is shorter than both of them.
    const float caps = first_ + last_;
    // With caps of 30 and 30, a length of 200 gives 30, 140, 30; a length of 40 shrinks by 2/3 and
    // gives 20, 0, 20.
    const float shrink = caps > length && caps > 0 ? length / caps : 1;
    const float lengths[3] = {first_ * shrink, std::max(0.0F, length - caps * shrink), last_ * shrink};
    float position = 0;
    for (int i = 0; i < 3; ++i) {
        Image& slice = *slices_[i];
        const float naturalAlong = vertical ? slice.texture()->height() : slice.texture()->width();
        const float naturalAcross = vertical ? slice.texture()->width() : slice.texture()->height();
        const float along = naturalAlong > 0 ? lengths[i] / naturalAlong : 0;
        const float cross = naturalAcross > 0 ? across / naturalAcross : 0;
        slice.setScaleX(vertical ? cross : along);
        slice.setScaleY(vertical ? along : cross);
        slice.setPosition(vertical ? 0 : position, vertical ? position : 0);
        slice.setVisible(lengths[i] > 0);
        position += lengths[i];
    }
}

} // namespace vesk::engine
