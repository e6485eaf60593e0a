#pragma once
// A row of "NormalNumber" digit clips showing a whole number of 0 or more from the left, clip k
// at x = 20 k, each stopped at "number" and its digit. A new value reuses the clips it has: those
// past the digits shown stay in the row hidden, outside its bounds.

#include "engine/display/DisplayObjectContainer.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vesk::engine {
class MovieClip;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class NormalNumber : public engine::DisplayObjectContainer {
public:
    static constexpr const char* LINKAGE = "NormalNumber";
    static constexpr float DIGIT_SPACING = 20;

    // A value below 0 shows 0.
    [[nodiscard]] static std::shared_ptr<NormalNumber>
    create(std::shared_ptr<const engine::TimelineBundle> bundle, std::int32_t value);
    explicit NormalNumber(std::shared_ptr<const engine::TimelineBundle> bundle);

    [[nodiscard]] std::int32_t value() const { return value_; }
    void setValue(std::int32_t value);
    // The shown digits' bounds.
    [[nodiscard]] engine::Rectangle localBounds() const override;
    void dispose() override;

private:
    std::shared_ptr<const engine::TimelineBundle> bundle_;
    std::vector<std::shared_ptr<engine::MovieClip>> digits_;
    std::size_t shown_ = 0;
    char text_[12] = {};
    std::int32_t value_ = -1;
};

} // namespace vesk::chainbattle
