/*
 * Sets up a vertical menu list of fixed size with a default row type. The shared settings are a
 * static method, so another list can take them with a layout of its own.
 */
#include "vesk/common/display/list/CommonSelectList.hpp"

#include "vesk/common/display/list/CommonSelectListItemRenderer.hpp"

namespace vesk::common {

CommonSelectList::CommonSelectList()
{
    engine::ListLayout layout;
    layout.direction = engine::ListLayout::Direction::Vertical;
    layout.paddingTop = 40;
    layout.gap = 40;
    applyMenuListSettings(*this, layout);
    // The default row's getters throw, so a screen must set its own row factory before it supplies
    // entries.
    setItemRendererFactory([] { return std::make_shared<CommonSelectListItemRenderer>(); });
    setSize(WIDTH, HEIGHT);
}

void CommonSelectList::applyMenuListSettings(engine::List& list, const engine::ListLayout& layout)
{
    list.setUseThemeStyle(false);
    list.setLayout(layout);
    list.setHorizontalScrollPolicy(ScrollPolicy::Off);
    list.setVerticalScrollPolicy(ScrollPolicy::On);
    list.setScrollBarDisplayMode(ScrollBarDisplayMode::Float);
    list.setSnapScrollPositionsToPixels(true);
    list.setSnapToPages(false);
}

void CommonSelectList::resetData(std::vector<std::any> items)
{
    setDataProvider(std::move(items));
}

} // namespace vesk::common
