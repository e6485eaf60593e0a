#include "vesk/quest/display/LoadingDialog.hpp"

#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/IAssetManager.hpp"

namespace vesk::quest {

LoadingDialog::LoadingDialog(const loading::LoadingLayer::Bundle& bundle) : loading::LoadingDialogBase(bundle)
{
}

std::string LoadingDialog::phaseText(int phase)
{
    return std::string(DETAIL_TEXT) + " " + std::to_string(phase) + "/" + std::to_string(MAX_PHASE);
}

void LoadingDialog::initialize()
{
    loading::LoadingDialogBase::initialize();
    setPhase(phase_);
}

void LoadingDialog::setPhase(int phase)
{
    phase_ = phase;
    if (isInitialized()) {
        setProgressBarValue(0);
        setLabelText(phaseText(phase));
    }
    stopLoadingAnimation();
}

std::function<void(double)> LoadingDialog::guardedProgress(void (LoadingDialog::*step)(double))
{
    return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()), step](double ratio) {
        const auto alive = weak.lock();
        if (alive && !alive->disposed()) {
            (static_cast<LoadingDialog&>(*alive).*step)(ratio);
        }
    };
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

void LoadingDialog::onPhase1Progress(double ratio)
{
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
