/*
 * Arranges visible children in a line or in tiles, or leaves them where they are and only measures
 * them. Each layout first validates the children, then adds up their bounds, saves the group's
 * size and finally sets positions from the size that resulted. That order matters, because an
 * explicit size can leave spare room that the alignment has to share out. Hidden children take
 * neither space nor a gap.
 */
#include "engine/ui/LayoutGroup.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

namespace {

// The share of the spare room that goes before the content: none, half or all of it.
[[nodiscard]] float factor(HAlign a)
{
    return a == HAlign::Left ? 0.0F : a == HAlign::Center ? 0.5F : 1.0F;
}
[[nodiscard]] float factor(VAlign a)
{
    return a == VAlign::Top ? 0.0F : a == VAlign::Center ? 0.5F : 1.0F;
}

void validateChild(DisplayObject& child)
{
    // Plain display objects have nothing to validate and are used with the bounds they have.
    if (auto* component = dynamic_cast<Component*>(&child)) {
        component->validate();
    }
}

} // namespace

void LayoutGroup::setLayout(const GroupLayout& layout)
{
    layout_ = layout;
    invalidate(INVALIDATION_LAYOUT);
}

void LayoutGroup::render(Renderer& renderer)
{
    // Children may have changed size since the last frame.
    invalidate(INVALIDATION_LAYOUT);
    // The base class validates before it renders, so the flag raised above leads to a layout in
    // this same frame.
    Component::render(renderer);
}

void LayoutGroup::draw()
{
    layoutChildren();
}

void LayoutGroup::layoutChildren()
{
    for (const auto& child : children()) {
        validateChild(*child);
    }
    switch (layout_.type) {
    case GroupLayout::Type::Horizontal:
        layoutLine(true);
        break;
    case GroupLayout::Type::Vertical:
        layoutLine(false);
        break;
    case GroupLayout::Type::Tiled:
        layoutTiles();
        break;
    case GroupLayout::Type::None: {
        // The container's own bounds are asked for by name: the Component version would return the
        // size saved last time, and the group would stop following its children. Using right and
        // bottom counts the room from the origin, so content from x 20 to 120 gives a width of
        // 120.
        const Rectangle b = DisplayObjectContainer::localBounds();
        saveMeasurements(b.right(), b.bottom());
        break;
    }
    }
}

void LayoutGroup::layoutLine(bool horizontal)
{
    const GroupLayout& l = layout_;
    float along = 0;
    float across = 0;
    // Counts visible children only, so that firstGap follows the first one shown even when hidden
    // ones precede it.
    std::size_t index = 0;
    // Two passes over the visible children, so that a layout on every frame allocates nothing.
    const auto shownCount = static_cast<std::size_t>(std::count_if(
        children().begin(), children().end(), [](const auto& child) { return child->visible(); }));
    for (const auto& shown : children()) {
        if (!shown->visible()) {
            continue;
        }
        const Rectangle b = shown->bounds();
        along += horizontal ? b.width : b.height;
        across = std::max(across, horizontal ? b.height : b.width);
        // Gaps lie between children, so the last one adds none to the measured length.
        if (index + 1 < shownCount) {
            along += index == 0 && l.firstGap ? *l.firstGap : l.gap;
        }
        ++index;
    }
    const float contentW = horizontal ? along : across;
    const float contentH = horizontal ? across : along;
    saveMeasurements(l.paddingLeft + contentW + l.paddingRight, l.paddingTop + contentH + l.paddingBottom);
    // Read after saving, since an explicit size may differ from the content. If the content is
    // larger, the spare room is negative and centred content sticks out equally at both ends.
    const float innerW = actualWidth() - l.paddingLeft - l.paddingRight;
    const float innerH = actualHeight() - l.paddingTop - l.paddingBottom;
    // Two children 80 wide with a gap of 20 need 180; centred in a width of 300 without padding
    // they start at 60 and 160.
    float position = horizontal ? l.paddingLeft + (innerW - contentW) * factor(l.horizontalAlign)
                                : l.paddingTop + (innerH - contentH) * factor(l.verticalAlign);
    index = 0;
    for (const auto& shown : children()) {
        if (!shown->visible()) {
            continue;
        }
        DisplayObject* const child = shown.get();
        const Rectangle b = child->bounds();
        // The distance from the visible edge to the child's origin. A child 100 wide drawn around
        // its origin has bounds starting 50 to its left, so it is placed at position + 50 to line
        // up its edge.
        const float offsetX = child->x() - b.x;
        const float offsetY = child->y() - b.y;
        if (horizontal) {
            child->setPosition(
                std::round(position + offsetX),
                std::round(l.paddingTop + (innerH - b.height) * factor(l.verticalAlign) + offsetY));
            position += b.width;
        } else {
            child->setPosition(
                std::round(l.paddingLeft + (innerW - b.width) * factor(l.horizontalAlign) + offsetX),
                std::round(position + offsetY));
            position += b.height;
        }
        position += index == 0 && l.firstGap ? *l.firstGap : l.gap;
        ++index;
    }
}

void LayoutGroup::layoutTiles()
{
    const GroupLayout& l = layout_;
    float tileW = 0;
    float tileH = 0;
    std::size_t count = 0;
    for (const auto& child : children()) {
        if (child->visible()) {
            const Rectangle b = child->bounds();
            tileW = std::max(tileW, b.width);
            tileH = std::max(tileH, b.height);
            ++count;
        }
    }
    int columns = l.requestedColumnCount;
    if (columns <= 0) {
        // Without an explicit width this is 0 or less for padding of 0 or more, and all the
        // children then go in a single row.
        const float inner = explicitWidth().value_or(0) - l.paddingLeft - l.paddingRight;
        // One gap is added because n tiles have only n - 1 gaps: an inner width of 320 with tiles
        // of 100 and a gap of 10 gives 330 / 110 = 3 columns. At least one column remains when a
        // tile is too wide, which also keeps the divisions below valid.
        columns = tileW > 0 && inner > 0 ? std::max(1, static_cast<int>((inner + l.gap) / (tileW + l.gap)))
                                         : static_cast<int>(std::max<std::size_t>(1, count));
    }
    // Rounds up, so 7 children in 3 columns take (7 + 2) / 3 = 3 rows, and no children take none.
    const auto rows =
        static_cast<int>((count + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
    const float contentW = static_cast<float>(columns) * tileW + static_cast<float>(columns - 1) * l.gap;
    const float contentH =
        static_cast<float>(rows) * tileH + static_cast<float>(std::max(0, rows - 1)) * l.verticalGap;
    saveMeasurements(l.paddingLeft + contentW + l.paddingRight, l.paddingTop + contentH + l.paddingBottom);
    // Only the horizontal alignment moves the block of tiles; rows start at the top padding.
    const float startX = l.paddingLeft + (actualWidth() - l.paddingLeft - l.paddingRight - contentW) *
                                             factor(l.horizontalAlign);
    int index = 0;
    for (const auto& child : children()) {
        if (!child->visible()) {
            continue;
        }
        const Rectangle b = child->bounds();
        const int column = index % columns;
        const int row = index / columns;
        // Every tile has the size of the widest and the tallest child. A smaller child is centred
        // across its tile but kept at the tile's top, and its origin is corrected as in
        // layoutLine().
        child->setPosition(
            std::round(startX + static_cast<float>(column) * (tileW + l.gap) + (tileW - b.width) / 2 +
                       child->x() - b.x),
            std::round(l.paddingTop + static_cast<float>(row) * (tileH + l.verticalGap) + child->y() - b.y));
        ++index;
    }
}

} // namespace vesk::engine
