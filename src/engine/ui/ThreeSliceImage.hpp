#pragma once
// A texture cut into three slices along one direction: the two caps keep their size and the
// middle slice stretches to the size given.

#include "engine/display/DisplayObjectContainer.hpp"

#include <memory>

namespace vesk::engine {

class Image;
class Texture;

class ThreeSliceImage : public DisplayObjectContainer {
public:
    enum class Direction { Horizontal, Vertical };

    // `first` is the size of the first cap and `middle` of the stretched slice, in texture points.
    ThreeSliceImage(const std::shared_ptr<Texture>& texture, float first, float middle, Direction direction);

    void setSize(float width, float height);
    [[nodiscard]] Rectangle localBounds() const override;

private:
    void layout();

    Direction direction_;
    float first_;
    float last_;
    float width_;
    float height_;
    std::shared_ptr<Image> slices_[3];
};

} // namespace vesk::engine
