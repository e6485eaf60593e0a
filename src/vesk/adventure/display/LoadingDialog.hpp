#pragma once
// The story player's loading dialog: it covers the screen while a story loads and runs its three
// phases, the scenario file (1), the declared assets (2) and the sprite-animation projects (3).
// Phases 1 and 2 dispatch COMPLETE with their number once their progress reaches 1, at most once
// each; phase 3 ends only through the project loader's own handlers. The story screens leave the
// base's detail mode off and start no loading animation, so the dialog is its black backdrop. Late
// progress reaches nothing once the dialog is disposed.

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

namespace vesk::adventure::scenario {
class ScenarioUrlLoader;
} // namespace vesk::adventure::scenario

namespace vesk::adventure {

class LoadingDialog : public loading::LoadingDialogBase {
public:
    static constexpr int MAX_PHASE = 3;
    using OnComplete = std::function<void(sspjplayer::SspjLoaderManager&)>;
    using OnFailure = std::function<void(sspjplayer::SspjLoaderManager&, const std::vector<std::string>&)>;

    explicit LoadingDialog(const loading::LoadingLayer::Bundle& bundle);

    [[nodiscard]] int phase() const { return phase_; }
    // "Now loading... {phase}/3".
    [[nodiscard]] static std::string phaseText(int phase);

    // The loader must outlive its progress calls.
    void startLoadingPhase1(scenario::ScenarioUrlLoader& loader);
    void startLoadingPhase2(utils::IAssetManager& assets);
    // The loader must outlive its callbacks.
    void startLoadingPhase3(sspjplayer::SspjLoaderManager& loader, OnComplete onComplete,
                            OnFailure onFailure);

protected:
    void initialize() override;

private:
    void setPhase(int phase);
    [[nodiscard]] std::function<void(double)> progressOf(int phase);
    void onProgress(int phase, double ratio);

    int phase_ = 1;
    int completedPhase_ = 0;
};

} // namespace vesk::adventure
