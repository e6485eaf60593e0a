/*
 * Builds its clip from the stored linkage when needed and leaves the playing and the clean-up to
 * BattleWidget's one-shot play.
 */
#include "vesk/chainbattle/util/Banner.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

Banner::Banner(Bundle bundle, std::string linkage)
    : BattleWidget(std::move(bundle)), linkage_(std::move(linkage))
{
}

void Banner::build()
{
    // Stopped at once, so a clip built early waits for play().
    buildClip(linkage_).stop();
}

void Banner::play(Completion cb)
{
    if (disposed()) {
        return;
    }
    if (!clip()) {
        build();
    }
    playOneShot("total", std::move(cb));
}

} // namespace vesk::chainbattle
