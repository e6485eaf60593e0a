/*
 * Converts a ratio or length into the x scale of a named child, using the width measured once at
 * construction.
 */
#include "vesk/chainbattle/util/GaugeBar.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"
#include "engine/timeline/MovieClip.hpp"

#include <cmath>

namespace vesk::chainbattle {
namespace {

std::shared_ptr<engine::DisplayObject> barOf(const engine::MovieClip& gauge, const std::string& name)
{
    auto bar = gauge.childByName(name);
    if (!bar) {
        throw engine::Error("Unknown clip: " + gauge.linkage() + "/" + name);
    }
    return bar;
}

float naturalWidthOf(const engine::DisplayObject& bar)
{
    // The texture's width does not depend on the image's current scale; other objects fall back to
    // their local bounds.
    if (const auto* image = dynamic_cast<const engine::Image*>(&bar); image && image->texture()) {
        return image->texture()->width();
    }
    return bar.localBounds().width;
}

} // namespace

GaugeBar::GaugeBar(const engine::MovieClip& gauge, const std::string& name)
    : bar_(barOf(gauge, name)), naturalWidth_(naturalWidthOf(*bar_))
{
}

void GaugeBar::setRatio(double ratio)
{
    // NaN fails the comparison and gives 0. 0.5 gives 192 units, and ratios above 1 are not
    // capped.
    setLength(ratio > 0 ? static_cast<float>(ratio) * GAUGE_WIDTH : 0.0F);
}

void GaugeBar::setLength(float length)
{
    // The width check also keeps an empty bar from dividing by zero.
    bar_->setScaleX(naturalWidth_ > 0 && length > 0 ? length / naturalWidth_ : 0.0F);
}

} // namespace vesk::chainbattle
