#pragma once
// A container that lays its children out in a row, a column or tiled rows, with gaps, padding and
// alignment, and measures itself to them unless it has an explicit size.

#include "engine/display/text/RichText.hpp"
#include "engine/ui/Component.hpp"

#include <optional>

namespace vesk::engine {

struct GroupLayout {
    enum class Type { None, Horizontal, Vertical, Tiled };
    Type type = Type::Vertical;
    float gap = 0;
    std::optional<float> firstGap; // between the first and second child, when it differs
    float paddingTop = 0;
    float paddingRight = 0;
    float paddingBottom = 0;
    float paddingLeft = 0;
    HAlign horizontalAlign = HAlign::Left; // of the children across a column, or of a row in the box
    VAlign verticalAlign = VAlign::Top;
    int requestedColumnCount = 0; // tiled: 0 fits as many as the width allows
    float verticalGap = 0;        // tiled: between rows
};

class LayoutGroup : public Component {
public:
    LayoutGroup() = default;
    explicit LayoutGroup(const GroupLayout& layout) : layout_(layout) {}

    void setLayout(const GroupLayout& layout);
    [[nodiscard]] const GroupLayout& layout() const { return layout_; }
    // Lays the children out now.
    void layoutChildren();

    [[nodiscard]] std::type_index styleKind() const override { return typeid(LayoutGroup); }
    void render(Renderer& renderer) override;

protected:
    void draw() override;

private:
    void layoutLine(bool horizontal);
    void layoutTiles();

    GroupLayout layout_;
};

} // namespace vesk::engine
