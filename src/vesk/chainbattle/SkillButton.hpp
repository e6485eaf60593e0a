#pragma once
// The offer of the skill: a button over the stage dimmed by a half-transparent black veil. The
// first touch anywhere decides: on the button it plays "tap" and takes the skill, anywhere else
// the offer vanishes at once.

#include "vesk/chainbattle/util/BattleWidget.hpp"

#include <functional>

namespace vesk::chainbattle {

class SkillButton : public BattleWidget {
public:
    // Builds the veil and the button, hidden.
    [[nodiscard]] static std::shared_ptr<SkillButton> create(Bundle bundle);
    using BattleWidget::BattleWidget;

    // The widget must be on the stage. cb(true) at once when the button is touched (the widget
    // leaves when "tap" has ended); cb(false) after it has left for a touch elsewhere.
    void play(std::function<void(bool)> cb);

private:
    void build();
    void decide(bool taken, std::function<void(bool)> cb);
};

} // namespace vesk::chainbattle
