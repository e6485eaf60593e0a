/*
 * Shows the items through row renderers that are recycled as the list scrolls. A draw measures one
 * row with the first item, lets the base scroller draw with the content size that follows from it,
 * then binds a renderer to each index in range; a scroll repeats just that last step. A new
 * factory, data or layout only marks the list invalid, and the rows catch up at the next draw.
 * Selection runs both ways between the list and its rows, with updatingSelection_ telling the
 * list's own changes from those a row makes.
 */
#include "engine/ui/List.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

List::List()
{
    setVerticalScrollPolicy(ScrollPolicy::Auto);
}

List::~List() = default;

void List::setItemRendererFactory(RendererFactory factory)
{
    // Existing rows came from the previous factory, so both active and pooled ones are removed and
    // disposed instead of reused. The new kind of row may have another size, hence the fresh
    // measurement.
    factory_ = std::move(factory);
    for (const auto& renderer : active_) {
        renderer->removeFromParent(true);
    }
    for (const auto& renderer : pool_) {
        renderer->removeFromParent(true);
    }
    active_.clear();
    pool_.clear();
    rendererListeners_.clear();
    measured_ = false;
    invalidate(INVALIDATION_DATA);
}

void List::setDataProvider(std::vector<std::any> items)
{
    // Rows hold raw pointers into items_, so active ones let go before the vector is replaced. The
    // null data also makes refreshRenderers take them out of active_ and bind them anew.
    for (const auto& renderer : active_) {
        renderer->setData(nullptr);
    }
    items_ = std::move(items);
    measured_ = false;
    const bool hadSelection = selectedIndex_ >= 0;
    selectedIndex_ = -1;
    invalidate(INVALIDATION_DATA);
    // Sent last, when the new items and the cleared index are in place for listeners to read.
    if (hadSelection) {
        dispatchEventWith(CHANGE);
    }
}

void List::setLayout(const ListLayout& layout)
{
    layout_ = layout;
    measured_ = false;
    invalidate(INVALIDATION_LAYOUT);
}

void List::setIsSelectable(bool selectable)
{
    selectable_ = selectable;
    if (!selectable) {
        setSelectedIndex(-1);
    }
}

// The pointer goes into items_, so it lasts only until the next setDataProvider.
const std::any* List::selectedItem() const
{
    return selectedIndex_ >= 0 ? &items_[static_cast<std::size_t>(selectedIndex_)] : nullptr;
}

void List::setSelectedIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        index = -1;
    }
    if (index == selectedIndex_) {
        return;
    }
    selectedIndex_ = index;
    // Rows dispatch their own change inside this loop. Without the flag, onRendererChange would
    // undo a selection set from code while selectable_ is false.
    updatingSelection_ = true;
    for (const auto& renderer : active_) {
        renderer->setIsSelected(renderer->index() == index);
    }
    updatingSelection_ = false;
    dispatchEventWith(CHANGE);
}

ListItemRenderer* List::rendererForIndex(int index) const
{
    for (const auto& renderer : active_) {
        if (renderer->index() == index) {
            return renderer.get();
        }
    }
    return nullptr;
}

// Distance from the start of one row to the start of the next: 40 high with a gap of 10 gives 50.
float List::itemExtent() const
{
    const bool vertical = layout_.direction == ListLayout::Direction::Vertical;
    return (vertical ? itemHeight_ : itemWidth_) + layout_.gap;
}

// Across the list, justified rows count as 0, because placeRenderer derives their width from the
// list and not the other way round. Along it, n rows have n - 1 gaps, and the max keeps an empty
// list from subtracting one.
float List::contentWidth() const
{
    const auto n = static_cast<float>(items_.size());
    if (layout_.direction == ListLayout::Direction::Vertical) {
        return layout_.paddingLeft + (layout_.justify ? 0 : itemWidth_) + layout_.paddingRight;
    }
    return layout_.paddingLeft + n * itemWidth_ + std::max(0.0F, n - 1) * layout_.gap + layout_.paddingRight;
}

float List::contentHeight() const
{
    const auto n = static_cast<float>(items_.size());
    if (layout_.direction == ListLayout::Direction::Horizontal) {
        return layout_.paddingTop + (layout_.justify ? 0 : itemHeight_) + layout_.paddingBottom;
    }
    // Three rows of 40 with a gap of 10 and padding of 5 at both ends give 5 + 120 + 20 + 5 = 150.
    return layout_.paddingTop + n * itemHeight_ + std::max(0.0F, n - 1) * layout_.gap + layout_.paddingBottom;
}

void List::measureView()
{
    saveMeasurements(contentWidth(), contentHeight());
}

// A pooled row is still a child of the view port with its owner and listener set, so that wiring
// is done once, at creation.
std::shared_ptr<ListItemRenderer> List::obtainRenderer()
{
    if (!pool_.empty()) {
        std::shared_ptr<ListItemRenderer> renderer = std::move(pool_.back());
        pool_.pop_back();
        return renderer;
    }
    std::shared_ptr<ListItemRenderer> renderer = factory_ ? factory_() : std::make_shared<ListItemRenderer>();
    ListItemRenderer* raw = renderer.get();
    rendererListeners_.push_back(renderer->addEventListener(ListItemRenderer::CHANGE,
                                                            [this, raw](Event&) { onRendererChange(*raw); }));
    renderer->setOwner(this);
    viewPort().addChild(renderer);
    return renderer;
}

void List::measureItem()
{
    // Set even for an empty list, whose row size stays 0; setDataProvider clears it, so the first
    // real item is measured later.
    measured_ = true;
    itemWidth_ = 0;
    itemHeight_ = 0;
    if (items_.empty()) {
        return;
    }
    std::shared_ptr<ListItemRenderer> renderer = obtainRenderer();
    renderer->setIndex(0);
    renderer->setData(&items_.front());
    renderer->validate();
    itemWidth_ = renderer->actualWidth();
    itemHeight_ = renderer->actualHeight();
    renderer->setData(nullptr);
    renderer->setVisible(false);
    // The measuring row is hidden and kept, so the refresh that follows can use it for a visible
    // item.
    pool_.push_back(std::move(renderer));
}

void List::draw()
{
    // The row size must be known before the base draws, since contentWidth and contentHeight
    // depend on it; the rows come last because they need the list's final size and scroll
    // position.
    if (!measured_) {
        measureItem();
    }
    Scroller::draw();
    refreshRenderers();
}

void List::onScrollPositionChanged()
{
    // Before the first measurement the row size is unknown and no range can be worked out; the
    // coming draw places the rows instead.
    if (isInitialized() && measured_) {
        refreshRenderers();
    }
}

void List::placeRenderer(ListItemRenderer& renderer, int index)
{
    const bool vertical = layout_.direction == ListLayout::Direction::Vertical;
    const float along =
        (vertical ? layout_.paddingTop : layout_.paddingLeft) + static_cast<float>(index) * itemExtent();
    if (vertical) {
        renderer.setPosition(layout_.paddingLeft, along);
        if (layout_.justify) {
            renderer.setWidth(actualWidth() - layout_.paddingLeft - layout_.paddingRight);
        }
    } else {
        renderer.setPosition(along, layout_.paddingTop);
        if (layout_.justify) {
            renderer.setHeight(actualHeight() - layout_.paddingTop - layout_.paddingBottom);
        }
    }
}

void List::refreshRenderers()
{
    const int count = static_cast<int>(items_.size());
    int first = 0;
    int last = count - 1;
    const float extent = itemExtent();
    // Without a virtual layout, or with an extent of 0 that can't be divided by, the range stays
    // at all items.
    if (layout_.useVirtualLayout && extent > 0 && count > 0) {
        const bool vertical = layout_.direction == ListLayout::Direction::Vertical;
        const float start = vertical ? layout_.paddingTop : layout_.paddingLeft;
        const float position = vertical ? verticalScrollPosition() : horizontalScrollPosition();
        const float view = vertical ? actualHeight() : actualWidth();
        first = std::max(0, static_cast<int>(std::floor((position - start) / extent)));
        // The 0.001 leaves out a row that merely touches the far edge. With an extent of 50, a
        // view of 200 and no padding, position 0 gives rows 0 to 3, and position 75 gives rows 1
        // to 5.
        last = std::min(count - 1, static_cast<int>(std::floor((position + view - start - 0.001F) / extent)));
    }
    // Rows that left the range go back to the pool, hidden.
    for (auto it = active_.begin(); it != active_.end();) {
        const int index = (*it)->index();
        if (index < first || index > last || (*it)->data() == nullptr) {
            (*it)->setVisible(false);
            pool_.push_back(std::move(*it));
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last && count > 0; ++index) {
        // A row already showing this index is kept, so a small scroll rebinds only the rows that
        // come into view.
        ListItemRenderer* renderer = rendererForIndex(index);
        if (renderer == nullptr) {
            active_.push_back(obtainRenderer());
            renderer = active_.back().get();
        }
        renderer->setIndex(index);
        renderer->setData(&items_[static_cast<std::size_t>(index)]);
        updatingSelection_ = true;
        renderer->setIsSelected(index == selectedIndex_);
        updatingSelection_ = false;
        placeRenderer(*renderer, index);
        renderer->setVisible(true);
        renderer->validate();
    }
}

void List::onRendererChange(ListItemRenderer& renderer)
{
    if (updatingSelection_ || !renderer.isSelected()) {
        return;
    }
    if (!selectable_) {
        updatingSelection_ = true;
        renderer.setIsSelected(false);
        updatingSelection_ = false;
        return;
    }
    // The row is already selected here; this call deselects the others and dispatches the list's
    // change.
    setSelectedIndex(renderer.index());
}

void List::scrollToIndex(int index)
{
    // Brings the row size up to date, as itemExtent depends on it. Index 4 with an extent of 50
    // then scrolls to 200, and a negative index counts as 0.
    validate();
    const bool vertical = layout_.direction == ListLayout::Direction::Vertical;
    const float along = std::max(0, index) * itemExtent();
    scrollTo(vertical ? horizontalScrollPosition() : along, vertical ? along : verticalScrollPosition());
}

void List::dispose()
{
    rendererListeners_.clear();
    active_.clear();
    pool_.clear();
    Scroller::dispose();
}

} // namespace vesk::engine
