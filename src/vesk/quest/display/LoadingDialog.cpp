/*
 * Drives a loading display in two phases. Starting a phase sets its text, starts the animation and
 * hands the loader a progress callback that feeds the bar. Phase 1 ends with an event raised from
 * its own progress, phase 2 with the callbacks given to the project loader.
 */
#include "vesk/quest/display/LoadingDialog.hpp"

#include "vesk/common/display/ProjectLoadError.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/IAssetManager.hpp"

namespace vesk::quest {

LoadingDialog::LoadingDialog(const loading::LoadingLayer::Bundle& bundle) : loading::LoadingDialogBase(bundle)
{
}

std::string LoadingDialog::phaseText(int phase)
{
    return LoadingDialogBase::phaseText(phase, MAX_PHASE);
}

void LoadingDialog::initialize()
{
    loading::LoadingDialogBase::initialize();
    // Shows a phase that was set before initialization, or phase 1 if none was.
    setPhase(phase_);
}

void LoadingDialog::setPhase(int phase)
{
    phase_ = phase;
    showPhase(phase, MAX_PHASE);
    // This stops a running animation, so the start methods call startLoadingAnimation after
    // setPhase, not before.
    stopLoadingAnimation();
}

std::function<void(double)> LoadingDialog::guardedProgress(void (LoadingDialog::*step)(double))
{
    return whileAlive([this, step](double ratio) { (this->*step)(ratio); });
}

void LoadingDialog::startLoadingPhase1(utils::IAssetManager& assets)
{
    setPhase(1);
    startLoadingAnimation();
    assets.loadQueue(guardedProgress(&LoadingDialog::onPhase1Progress));
}

void LoadingDialog::startLoadingPhase2(sspjplayer::SspjLoaderManager& loader, OnComplete onComplete,
                                       OnFailure onFailure)
{
    setPhase(2);
    startLoadingAnimation();
    loader.start(std::move(onComplete), std::move(onFailure),
                 guardedProgress(&LoadingDialog::onPhase2Progress));
}

void LoadingDialog::startLoadingPhase2For(sspjplayer::SspjLoaderManager& loader,
                                          std::weak_ptr<engine::DisplayObject> owner, OnComplete onComplete)
{
    // The screen is held weakly, so a long load does not keep it alive. The test runs when a
    // callback arrives, not when the load starts.
    const auto alive = [owner = std::move(owner)] {
        const auto screen = owner.lock();
        return screen && !screen->disposed();
    };
    startLoadingPhase2(
        loader,
        [alive, onComplete = std::move(onComplete)](sspjplayer::SspjLoaderManager& done) {
            if (alive()) {
                onComplete(done);
            }
        },
        [alive](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
            // With the screen gone the failure is dropped without an error.
            if (alive()) {
                throw common::projectLoadError(failures);
            }
        });
}

void LoadingDialog::onPhase1Progress(double ratio)
{
    // The bar counts in percent: a ratio of 0.45 sets it to 45.
    setProgressBarValue(static_cast<float>(ratio * 100));
    if (ratio >= 1) {
        stopLoadingAnimation();
        dispatchEventWith(COMPLETE, false, 1);
    }
}

void LoadingDialog::onPhase2Progress(double ratio)
{
    setProgressBarValue(static_cast<float>(ratio * 100));
}

} // namespace vesk::quest
