/*
 * Turns the progress ratios of three loaders into one bar, and the end of the first two phases
 * into COMPLETE events. Each start method shows its phase and hands the loader a callback bound to
 * that number, which onProgress() compares with completedPhase_.
 */
#include "vesk/adventure/display/LoadingDialog.hpp"

#include "vesk/adventure/scenario/ScenarioUrlLoader.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/IAssetManager.hpp"

namespace vesk::adventure {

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
    setPhase(phase_);
}

void LoadingDialog::setPhase(int phase)
{
    phase_ = phase;
    showPhase(phase, MAX_PHASE);
}

std::function<void(double)> LoadingDialog::progressOf(int phase)
{
    // The phase is captured by value, so a late call still reports under the number it was made
    // for.
    return whileAlive([this, phase](double ratio) { onProgress(phase, ratio); });
}

void LoadingDialog::onProgress(int phase, double ratio)
{
    setProgressBarValue(static_cast<float>(ratio * 100));
    // With completedPhase_ at 0, a ratio of 1 in phase 1 raises it to 1 and dispatches; a repeated
    // ratio of 1 then fails 1 < 1.
    if (phase < MAX_PHASE && ratio >= 1 && completedPhase_ < phase) {
        completedPhase_ = phase;
        // Last: the owner may dispose the dialog in its handler.
        dispatchEventWith(COMPLETE, false, phase);
    }
}

void LoadingDialog::startLoadingPhase1(scenario::ScenarioUrlLoader& loader)
{
    setPhase(1);
    // Set before load(), so that progress reported from inside the call would already count.
    completedPhase_ = 0;
    loader.load(progressOf(1));
}

void LoadingDialog::startLoadingPhase2(utils::IAssetManager& assets)
{
    setPhase(2);
    completedPhase_ = 1;
    assets.loadQueue(progressOf(2));
}

void LoadingDialog::startLoadingPhase3(sspjplayer::SspjLoaderManager& loader, OnComplete onComplete,
                                       OnFailure onFailure)
{
    setPhase(3);
    loader.start(std::move(onComplete), std::move(onFailure), progressOf(3));
}

} // namespace vesk::adventure
