/*
 * Keeps the range and value apart from the two skins that show them, so the numbers can change at
 * any time and reach the screen at the next draw().
 */
#pragma once
// A horizontal bar filled in proportion to its value between minimum and maximum.

#include "engine/display/Quad.hpp"
#include "engine/ui/Component.hpp"

namespace vesk::engine {

class ProgressBar : public Component {
public:
    ProgressBar(float minimum = 0, float maximum = 1, float value = 0);

    [[nodiscard]] float value() const { return value_; }
    void setValue(float value);
    [[nodiscard]] float minimum() const { return minimum_; }
    [[nodiscard]] float maximum() const { return maximum_; }
    void setRange(float minimum, float maximum);
    // The filled part, 0 to 1.
    [[nodiscard]] float ratio() const;
    void setBackgroundSkin(std::shared_ptr<DisplayObject> skin);
    void setFillSkin(std::shared_ptr<DisplayObject> skin);

    [[nodiscard]] std::type_index styleKind() const override { return typeid(ProgressBar); }

protected:
    void initialize() override;
    void draw() override;

private:
    std::shared_ptr<DisplayObject> background_;
    std::shared_ptr<DisplayObject> fill_;
    // The constructor clamps value_ with minimum_ and maximum_, and members are initialized in
    // declaration order, so both limits must stay declared before value_.
    float minimum_;
    float maximum_;
    float value_;
};

} // namespace vesk::engine
