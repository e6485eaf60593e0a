/*
 * Switches the clip built by the base class between hidden, playing and stopped; without a bundle
 * that clip is null, so each method checks it first, and clipVisible then answers false.
 */
#include "vesk/loading/LoadingAnimation.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::loading {

LoadingAnimation::LoadingAnimation(const Bundle& bundle) : LoadingLayer(bundle)
{
    if (_nowLoadingMC) {
        _nowLoadingMC->setVisible(false);
        _nowLoadingMC->stop();
    }
}

void LoadingAnimation::start()
{
    if (_nowLoadingMC) {
        _nowLoadingMC->setVisible(true);
        _nowLoadingMC->play();
    }
}

void LoadingAnimation::stop()
{
    if (_nowLoadingMC) {
        _nowLoadingMC->stop();
    }
}

bool LoadingAnimation::clipVisible() const
{
    return _nowLoadingMC && _nowLoadingMC->visible();
}

} // namespace vesk::loading
