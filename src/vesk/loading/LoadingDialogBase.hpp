#pragma once
// Base of the loading dialogs: a private loading animation (when given a bundle) and, in detail
// mode, "Now loading..." over a progress bar from 0 to 100. Subclasses run their loading and
// dispatch COMPLETE when it is done.

#include "vesk/loading/LoadingLayer.hpp"

#include "engine/ui/LayoutGroup.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class Label;
class ProgressBar;
} // namespace vesk::engine

namespace vesk::loading {

class LoadingAnimation;

class LoadingDialogBase : public engine::LayoutGroup {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* DETAIL_TEXT = "Now loading...";

    explicit LoadingDialogBase(const LoadingLayer::Bundle& bundle);
    ~LoadingDialogBase() override;

    // Must be set before the dialog is first drawn.
    [[nodiscard]] bool isDetailMode() const { return isDetailMode_; }
    void setIsDetailMode(bool detail) { isDetailMode_ = detail; }

    [[nodiscard]] const std::shared_ptr<LoadingAnimation>& loadingAnimation() const { return animation_; }
    // Null outside detail mode or before the first draw.
    [[nodiscard]] const std::shared_ptr<engine::Label>& label() const { return label_; }
    [[nodiscard]] const std::shared_ptr<engine::ProgressBar>& progressBar() const { return bar_; }

    void dispose() override;

protected:
    void initialize() override;

    void startLoadingAnimation();
    void stopLoadingAnimation();
    // 0 to 100; nothing outside detail mode.
    void setProgressBarValue(float value);
    // Nothing outside detail mode.
    void setLabelText(const std::string& text);

    // For dialogs that load in phases: "Now loading... {phase}/{phases}".
    [[nodiscard]] static std::string phaseText(int phase, int phases);
    // The bar back at 0 and the label naming the phase, once the dialog is drawn.
    void showPhase(int phase, int phases);
    // A progress handler that reaches `step` only while the dialog is alive and not disposed.
    [[nodiscard]] std::function<void(double)> whileAlive(std::function<void(double)> step);

private:
    std::shared_ptr<LoadingAnimation> animation_;
    std::shared_ptr<engine::Label> label_;
    std::shared_ptr<engine::ProgressBar> bar_;
    bool isDetailMode_ = false;
};

} // namespace vesk::loading
