#pragma once
// The puzzle's touch-to-start prompt at each turn start; the first touch of the turn sends it out.

#include "vesk/chainbattle/util/TouchPrompt.hpp"

namespace vesk::chainbattle {

class TouchStart : public TouchPrompt {
public:
    // Builds the clip without playing it.
    [[nodiscard]] static std::shared_ptr<TouchStart> create(Bundle bundle);
    using TouchPrompt::TouchPrompt;
};

} // namespace vesk::chainbattle
