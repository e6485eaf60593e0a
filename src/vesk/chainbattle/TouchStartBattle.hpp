#pragma once
// The side-view scene's touch-to-start prompt: it enters, and the first touch anywhere on the
// stage sends it out and calls the completion.

#include "vesk/chainbattle/util/TouchPrompt.hpp"

namespace vesk::chainbattle {

class TouchStartBattle : public TouchPrompt {
public:
    // Builds the clip without playing it.
    [[nodiscard]] static std::shared_ptr<TouchStartBattle> create(Bundle bundle);
    using TouchPrompt::TouchPrompt;

    // The widget must be on the stage.
    void play(Completion cb);
};

} // namespace vesk::chainbattle
