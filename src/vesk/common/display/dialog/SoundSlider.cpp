#include "vesk/common/display/dialog/SoundSlider.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"

namespace vesk::common {

SoundSlider::SoundSlider(const std::shared_ptr<engine::Texture>& thumb,
                         const std::shared_ptr<engine::Texture>& track, float minimum, float maximum,
                         float value)
{
    setUseThemeStyle(false);
    if (track) {
        setTrackSkin(std::make_shared<engine::Image>(track));
    }
    if (thumb) {
        setThumbSkin(std::make_shared<engine::Image>(thumb));
    }
    setRange(minimum, maximum);
    setValue(value);
    // A thumb taller than the track stands out above it by half the difference.
    if (thumb && track && thumb->height() > track->height()) {
        setPivotY((thumb->height() - track->height()) / 2);
    }
}

} // namespace vesk::common
