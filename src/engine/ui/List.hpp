#pragma once
// A scrolling list of data items drawn by item renderers. With a virtual layout only the rows in
// view exist and are recycled for other items as the list scrolls; without one every row is built.
// Rows are laid out vertically or horizontally at the size of the first row. Selection by index
// (-1 for none) dispatches "change".

#include "engine/ui/ListItemRenderer.hpp"
#include "engine/ui/Scroller.hpp"

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace vesk::engine {

struct ListLayout {
    enum class Direction { Vertical, Horizontal };
    Direction direction = Direction::Vertical;
    float gap = 0;
    float paddingTop = 0;
    float paddingRight = 0;
    float paddingBottom = 0;
    float paddingLeft = 0;
    bool useVirtualLayout = true;
    // Rows across the list take its full width (vertical) or height (horizontal).
    bool justify = false;
};

class List : public Scroller {
public:
    static constexpr const char* CHANGE = "change";
    using RendererFactory = std::function<std::shared_ptr<ListItemRenderer>()>;

    List();
    ~List() override;

    void setItemRendererFactory(RendererFactory factory);
    void setDataProvider(std::vector<std::any> items);
    [[nodiscard]] const std::vector<std::any>& dataProvider() const { return items_; }
    void setLayout(const ListLayout& layout);
    [[nodiscard]] const ListLayout& layout() const { return layout_; }

    [[nodiscard]] int selectedIndex() const { return selectedIndex_; }
    // -1 clears the selection; out of range clears it too.
    void setSelectedIndex(int index);
    [[nodiscard]] const std::any* selectedItem() const;
    void setIsSelectable(bool selectable);

    void scrollToIndex(int index);
    // The rows that exist now.
    [[nodiscard]] std::size_t rendererCount() const { return active_.size() + pool_.size(); }
    [[nodiscard]] const std::vector<std::shared_ptr<ListItemRenderer>>& activeRenderers() const
    {
        return active_;
    }
    [[nodiscard]] ListItemRenderer* rendererForIndex(int index) const;

    [[nodiscard]] std::type_index styleKind() const override { return typeid(List); }
    void dispose() override;

protected:
    void draw() override;
    [[nodiscard]] float contentWidth() const override;
    [[nodiscard]] float contentHeight() const override;
    void onScrollPositionChanged() override;
    void measureView() override;

private:
    void measureItem();
    void refreshRenderers();
    [[nodiscard]] std::shared_ptr<ListItemRenderer> obtainRenderer();
    void placeRenderer(ListItemRenderer& renderer, int index);
    void onRendererChange(ListItemRenderer& renderer);
    [[nodiscard]] float itemExtent() const;

    RendererFactory factory_;
    std::vector<std::any> items_;
    ListLayout layout_;
    std::vector<std::shared_ptr<ListItemRenderer>> active_;
    std::vector<std::shared_ptr<ListItemRenderer>> pool_;
    std::vector<ListenerHandle> rendererListeners_;
    float itemWidth_ = 0;
    float itemHeight_ = 0;
    int selectedIndex_ = -1;
    bool selectable_ = true;
    bool measured_ = false;
    bool updatingSelection_ = false;
};

} // namespace vesk::engine
