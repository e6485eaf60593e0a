/*
 * Puts a black quad on the stage and passes the fade's alpha changes on to it.
 */
#include "vesk/utils/QuadFadeCover.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Quad.hpp"

namespace vesk::utils {

QuadFadeCover::QuadFadeCover(engine::DisplayObjectContainer& stage)
{
    // Measured before the quad is added, so it covers the existing content only.
    const engine::Rectangle bounds = stage.bounds();
    // Each side is at least 1, so an empty stage still gives a quad with an area.
    quad_ =
        std::make_shared<engine::Quad>(std::max(bounds.width, 1.0f), std::max(bounds.height, 1.0f), 0x000000);
    quad_->setPosition(bounds.x, bounds.y);
    quad_->setAlpha(0.0f);
    stage.addChild(quad_);
}

double QuadFadeCover::alpha() const
{
    return quad_->alpha();
}

void QuadFadeCover::setAlpha(double alpha)
{
    quad_->setAlpha(static_cast<float>(alpha));
}

void QuadFadeCover::removeFromStage()
{
    quad_->removeFromParent(true);
}

FadeServices QuadFadeCover::servicesFor(std::shared_ptr<engine::DisplayObjectContainer> stage,
                                        engine::Juggler& juggler)
{
    // The function shares ownership of the stage, but the juggler is a plain pointer.
    return {[stage = std::move(stage)] { return std::make_shared<QuadFadeCover>(*stage); }, &juggler};
}

} // namespace vesk::utils
