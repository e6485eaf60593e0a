/*
 * Draws one symbol per page in a centred row and lets taps beside the selected symbol step through
 * the pages. The setters only store values and invalidate; draw then discards the old symbols and
 * builds new ones, so a changed selection shows at the next draw. Touch handling reads the
 * position of the selected symbol as draw left it.
 */
#include "engine/ui/PageIndicator.hpp"

#include "engine/display/Quad.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/ui/Theme.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

PageIndicator::PageIndicator()
{
    setQuickHitArea(true);
    touchListener_ = addEventListener(TouchEvent::TOUCH, [this](Event& e) { onTouch(e); });
}

void PageIndicator::setPageCount(int count)
{
    // A negative count becomes 0. The selected index is left alone, so after a reduction it may
    // match no symbol.
    pageCount_ = std::max(0, count);
    invalidate(INVALIDATION_DATA);
}

void PageIndicator::setSelectedIndex(int index)
{
    if (index != selectedIndex_) {
        selectedIndex_ = index;
        invalidate(INVALIDATION_SELECTED);
        dispatchEventWith(CHANGE);
    }
}

void PageIndicator::setGap(float gap)
{
    gap_ = gap;
    invalidate(INVALIDATION_LAYOUT);
}

void PageIndicator::setSymbolFactories(SymbolFactory normal, SymbolFactory selected)
{
    normalFactory_ = std::move(normal);
    selectedFactory_ = std::move(selected);
    invalidate(INVALIDATION_STYLES);
}

void PageIndicator::draw()
{
    for (const auto& symbol : symbols_) {
        symbol->removeFromParent(true);
    }
    symbols_.clear();
    const Theme& theme = Theme::look();
    float total = 0;
    float tallest = 0;
    for (int i = 0; i < pageCount_; ++i) {
        const bool selected = i == selectedIndex_;
        const SymbolFactory& factory = selected ? selectedFactory_ : normalFactory_;
        // An empty factory falls back to a square in theme colours; each factory is called anew
        // for every symbol on every draw.
        std::shared_ptr<DisplayObject> symbol =
            factory ? factory()
                    : std::make_shared<Quad>(theme.smallGutterSize, theme.smallGutterSize,
                                             selected ? theme.selectedColor : theme.thumbColor);
        const Rectangle b = symbol->bounds();
        total += b.width + (i > 0 ? gap_ : 0);
        tallest = std::max(tallest, b.height);
        symbol->setTouchable(false);
        addChild(symbol);
        symbols_.push_back(std::move(symbol));
    }
    // Must come before the centring below, which uses the actual size. Three symbols of 10 with a
    // gap of 10 total 50, so in a width of 100 they start at 25, 45 and 65.
    saveMeasurements(total, tallest);
    float x = std::round((actualWidth() - total) / 2);
    for (const auto& symbol : symbols_) {
        const Rectangle b = symbol->bounds();
        // Adding the difference between position and bounds puts the visible edge at x, even for a
        // symbol whose origin isn't its top left corner.
        symbol->setPosition(x + symbol->x() - b.x,
                            std::round((actualHeight() - b.height) / 2) + symbol->y() - b.y);
        x += b.width + gap_;
    }
}

void PageIndicator::onTouch(Event& event)
{
    auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
    const Touch* ended = touchEvent != nullptr ? touchEvent->touch(*this, TouchPhase::Ended) : nullptr;
    if (ended == nullptr || pageCount_ <= 0 || selectedIndex_ < 0 || selectedIndex_ >= pageCount_) {
        return;
    }
    const Rectangle selected = symbols_[static_cast<std::size_t>(selectedIndex_)]->bounds();
    const float x = ended->location(*this).x;
    // With the selected symbol spanning 45 to 55, a tap at 30 goes back, one at 55 goes forward
    // and one at 50 does nothing. The first and last page don't wrap around.
    if (x < selected.x && selectedIndex_ > 0) {
        setSelectedIndex(selectedIndex_ - 1);
    } else if (x >= selected.right() && selectedIndex_ + 1 < pageCount_) {
        setSelectedIndex(selectedIndex_ + 1);
    }
}

void PageIndicator::dispose()
{
    touchListener_.reset();
    Component::dispose();
}

} // namespace vesk::engine
