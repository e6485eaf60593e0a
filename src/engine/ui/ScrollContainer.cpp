/*
 * Puts a layout group inside the scroller's view port and lays it out before measuring, so the
 * scroll limits match the children's current places.
 */
#include "engine/ui/ScrollContainer.hpp"

namespace vesk::engine {

ScrollContainer::ScrollContainer() : content_(std::make_shared<LayoutGroup>())
{
    viewPort().addChild(content_);
}

void ScrollContainer::addContent(std::shared_ptr<DisplayObject> child)
{
    content_->addChild(std::move(child));
    invalidate(INVALIDATION_LAYOUT);
}

void ScrollContainer::draw()
{
    content_->layoutChildren();
    Scroller::draw();
}

} // namespace vesk::engine
