#pragma once
// The skill-point meter of the side-view scene (0 to 3 points). Each write plays the entry and
// loop of the new count, or the way out to "off"; a write cancels the follow-up that an earlier
// write was still waiting for.

#include "vesk/chainbattle/util/BattleWidget.hpp"

#include <cstdint>

namespace vesk::chainbattle {

class SkillPoint : public BattleWidget {
public:
    [[nodiscard]] static std::shared_ptr<SkillPoint> create(Bundle bundle);
    using BattleWidget::BattleWidget;

    [[nodiscard]] std::int32_t value() const { return _value; }
    void setValue(std::int32_t value);

private:
    // Plays `first` once, then `next` (looping when asked) unless a later write came first.
    void playThen(const std::string& first, const std::string& next, bool loopNext);

    std::int32_t _value = 0;
    unsigned writes_ = 0;
};

} // namespace vesk::chainbattle
