#pragma once
// The loading dialog of the quest screen and the board: phase 1 loads what is queued in a store
// and dispatches COMPLETE (data int 1) once the store reports full progress; phase 2 runs a
// project loader with the owner's completion and failure callbacks. Late progress reaches nothing
// once the dialog is disposed.

#include "vesk/loading/LoadingDialogBase.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils
namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer

namespace vesk::quest {

class LoadingDialog : public loading::LoadingDialogBase {
public:
    static constexpr int MAX_PHASE = 2;
    using OnComplete = std::function<void(sspjplayer::SspjLoaderManager&)>;
    using OnFailure = std::function<void(sspjplayer::SspjLoaderManager&, const std::vector<std::string>&)>;

    explicit LoadingDialog(const loading::LoadingLayer::Bundle& bundle);

    [[nodiscard]] int phase() const { return phase_; }
    // "Now loading... {phase}/2".
    [[nodiscard]] static std::string phaseText(int phase);

    // May be repeated.
    void startLoadingPhase1(utils::IAssetManager& assets);
    // The loader must outlive its callbacks.
    void startLoadingPhase2(sspjplayer::SspjLoaderManager& loader, OnComplete onComplete,
                            OnFailure onFailure);
    // Phase 2 for a screen: the completion reaches it only while it is alive and not disposed, and
    // a failure then raises the project load error.
    void startLoadingPhase2For(sspjplayer::SspjLoaderManager& loader,
                               std::weak_ptr<engine::DisplayObject> owner, OnComplete onComplete);

    void onPhase1Progress(double ratio);
    void onPhase2Progress(double ratio);

protected:
    void initialize() override;

private:
    void setPhase(int phase);
    [[nodiscard]] std::function<void(double)> guardedProgress(void (LoadingDialog::*step)(double));

    int phase_ = 1;
};

} // namespace vesk::quest
