#pragma once
// A scroller over a layout group: children added with addContent are laid out and scrolled.

#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/Scroller.hpp"

namespace vesk::engine {

class ScrollContainer : public Scroller {
public:
    ScrollContainer();

    void addContent(std::shared_ptr<DisplayObject> child);
    void setLayout(const GroupLayout& layout) { content_->setLayout(layout); }
    [[nodiscard]] LayoutGroup& content() { return *content_; }

    [[nodiscard]] std::type_index styleKind() const override { return typeid(ScrollContainer); }

protected:
    void draw() override;

private:
    std::shared_ptr<LayoutGroup> content_;
};

} // namespace vesk::engine
