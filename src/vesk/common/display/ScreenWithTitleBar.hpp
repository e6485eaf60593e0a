#pragma once
// Base of the menu screens that the navigator shows with a title bar and a back button: plays a
// title-bar anime of the common project COMMON_4, owns the screen's child asset layer (the only
// store sounds are looked up in while it is shown) and draws the common background.

#include "vesk/common/display/SspjBasedControl.hpp"

#include <memory>
#include <string>

namespace vesk::common {

class IAssets;

class ScreenWithTitleBar : public SspjBasedControl {
public:
    static constexpr const char* BACK_BUTTON = "common_back_btn";
    // Frames of the title bar's opening from "_start", played 0.3 s after the start.
    static constexpr int OPENING_FRAMES = 14;
    static constexpr double OPENING_DELAY_SECONDS = 0.3;

    ScreenWithTitleBar();

    // The root layer of the navigator's screen arguments: the screen's own layer is made over it.
    // Set before the screen is added.
    void setRootAssets(std::shared_ptr<IAssets> root);
    [[nodiscard]] const std::shared_ptr<IAssets>& rootAssets() const { return root_; }
    [[nodiscard]] const std::shared_ptr<IAssets>& screenAssets() const { return assets; }
    void dispose() override;

protected:
    void initialize() override;
    void startPlayer() override;
    // The common menu background; screens with their own override it with nothing.
    virtual void initBackground();
    // Closes; screens with inner levels go back one level first.
    virtual void onBackButtonTriggered(const std::string& partName);

    std::shared_ptr<IAssets> assets;
    std::string titleBarAnimeName = "common_title_rule";

private:
    std::shared_ptr<IAssets> root_;
};

} // namespace vesk::common
