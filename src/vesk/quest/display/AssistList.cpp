/*
 * Configures a fixed 640 by 716 list at y 260 whose rows lie 10 apart and scroll vertically only.
 */
#include "vesk/quest/display/AssistList.hpp"

#include "vesk/quest/display/AssistListItemRenderer.hpp"

namespace vesk::quest {

AssistList::AssistList()
{
    setUseThemeStyle(false);
    engine::ListLayout layout;
    layout.direction = engine::ListLayout::Direction::Vertical;
    layout.justify = true;
    layout.gap = GAP;
    setLayout(layout);
    setHorizontalScrollPolicy(ScrollPolicy::Off);
    setVerticalScrollPolicy(ScrollPolicy::On);
    setScrollBarDisplayMode(ScrollBarDisplayMode::Float);
    setSnapScrollPositionsToPixels(true);
    setSnapToPages(false);
    // A factory rather than one renderer, since each visible row needs its own.
    setItemRendererFactory([] { return std::make_shared<AssistListItemRenderer>(); });
    setSize(WIDTH, HEIGHT);
    setY(Y);
}

} // namespace vesk::quest
