#pragma once
// Base of the touch-to-start prompts: the clip enters with "in" and loops "loop"; "out" plays
// once and the prompt then leaves and disposes itself.

#include "vesk/chainbattle/util/BattleWidget.hpp"

namespace vesk::chainbattle {

class TouchPrompt : public BattleWidget {
public:
    using BattleWidget::BattleWidget;

    void inEffect();
    void outEffect();
};

} // namespace vesk::chainbattle
