#include "vesk/common/display/list/CommonSelectList.hpp"

#include "vesk/common/display/list/CommonSelectListItemRenderer.hpp"

namespace vesk::common {

CommonSelectList::CommonSelectList()
{
    setUseThemeStyle(false);
    engine::ListLayout layout;
    layout.direction = engine::ListLayout::Direction::Vertical;
    layout.paddingTop = 40;
    layout.gap = 40;
    setLayout(layout);
    setHorizontalScrollPolicy(ScrollPolicy::Off);
    setVerticalScrollPolicy(ScrollPolicy::On);
    setScrollBarDisplayMode(ScrollBarDisplayMode::Float);
    setSnapScrollPositionsToPixels(true);
    setSnapToPages(false);
    setItemRendererFactory([] { return std::make_shared<CommonSelectListItemRenderer>(); });
    setSize(WIDTH, HEIGHT);
}

void CommonSelectList::resetData(std::vector<std::any> items)
{
    setDataProvider(std::move(items));
}

} // namespace vesk::common
