#pragma once
// A column of labelled buttons under a title, drawn over the common foundation anime of COMMON6.
// A tap keeps the button's label as `result` and closes the dialog at once with the cancel sound.

#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class LayoutGroup;
} // namespace vesk::engine

namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer

namespace vesk::common {

class ButtonGroupDialog : public SspjBasedControl {
public:
    static constexpr const char* ANIME_NAME = "common_foundation";
    static constexpr const char* BUTTON_SKIN = "popup_btn";

    // The COMMON6 project and the button skin are taken from the store.
    ButtonGroupDialog(std::shared_ptr<IAssets> assets, std::vector<std::string> labels);
    ~ButtonGroupDialog() override;

    // Adds the COMMON6 project to a loader manager.
    static void enqueueSspjs(sspjplayer::SspjLoaderManager& loaderManager);
    // The button skin comes from the root layer: nothing to queue.
    static void enqueueAssets(IAssets& assets);

    // The tapped button's label; none until a button is tapped.
    std::optional<std::string> result;
    // Set before the dialog is shown.
    std::string title = "オプション";
    std::string description;

    // The title, the description and the buttons; null before the first draw.
    [[nodiscard]] const std::shared_ptr<engine::LayoutGroup>& content() const { return content_; }

protected:
    void startPlayer() override;
    void draw() override;

private:
    void buildContent();
    void onOptionTriggered(const std::string& label);

    std::shared_ptr<IAssets> assets_;
    std::vector<std::string> labels_;
    std::shared_ptr<engine::LayoutGroup> content_;
    std::vector<engine::ListenerHandle> buttonListeners_;
    bool firstDraw_ = true;
};

} // namespace vesk::common
