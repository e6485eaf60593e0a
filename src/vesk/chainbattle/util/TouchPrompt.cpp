/*
 * Starts the entry and exit animations of the prompt's clip, and does nothing when there is no
 * clip.
 */
#include "vesk/chainbattle/util/TouchPrompt.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

void TouchPrompt::inEffect()
{
    if (clip()) {
        BattleClips::playThenLoop(*clip(), "in", "loop");
    }
}

void TouchPrompt::outEffect()
{
    if (clip()) {
        playOneShot("out");
    }
}

} // namespace vesk::chainbattle
