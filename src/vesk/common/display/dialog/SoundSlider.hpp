#pragma once
// The volume slider: the kit's slider with a picture for its track and one for its thumb, and no
// theme style. The thumb's centre runs from one end of the visible track to the other, and the
// slider's own pivot puts the track's top-left corner at its position.

#include "engine/ui/Slider.hpp"

#include <memory>

namespace vesk::engine {
class Texture;
} // namespace vesk::engine

namespace vesk::common {

class SoundSlider : public engine::Slider {
public:
    // A null texture keeps the kit's quad for that piece.
    SoundSlider(const std::shared_ptr<engine::Texture>& thumb, const std::shared_ptr<engine::Texture>& track,
                float minimum = 0, float maximum = 1, float value = 0);
};

} // namespace vesk::common
