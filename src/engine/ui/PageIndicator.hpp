#pragma once
// A row of symbols, one per page, the selected page's drawn differently; symbols come from
// factories (images of given textures) or are the theme's dots. A tap left or right of the
// selected symbol moves the selection one page and dispatches "change".

#include "engine/ui/Component.hpp"

#include <functional>
#include <vector>

namespace vesk::engine {

class PageIndicator : public Component {
public:
    static constexpr const char* CHANGE = "change";
    using SymbolFactory = std::function<std::shared_ptr<DisplayObject>()>;

    PageIndicator();

    void setPageCount(int count);
    [[nodiscard]] int pageCount() const { return pageCount_; }
    // Any value is kept; one outside 0..pageCount-1 selects no symbol.
    void setSelectedIndex(int index);
    [[nodiscard]] int selectedIndex() const { return selectedIndex_; }
    void setGap(float gap);
    void setSymbolFactories(SymbolFactory normal, SymbolFactory selected);
    [[nodiscard]] const std::vector<std::shared_ptr<DisplayObject>>& symbols() const { return symbols_; }

    [[nodiscard]] std::type_index styleKind() const override { return typeid(PageIndicator); }
    void dispose() override;

protected:
    void draw() override;

private:
    void onTouch(Event& event);

    SymbolFactory normalFactory_;
    SymbolFactory selectedFactory_;
    std::vector<std::shared_ptr<DisplayObject>> symbols_;
    ListenerHandle touchListener_;
    int pageCount_ = 1;
    int selectedIndex_ = 0;
    float gap_ = 10;
};

} // namespace vesk::engine
