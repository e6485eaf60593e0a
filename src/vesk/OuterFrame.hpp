#pragma once
// The root object of the display list, alive for the whole run: it owns the navigator with the
// game's 21 screens, runs the boot screen and chooses the first screen after it, owns the common
// header and footer and the network overlay, jumps to screens by URN, shows each screen's marquee
// texts, pauses the sound with the application and goes back to the title after a network error.

#include "vesk/VeskScreenNavigator.hpp"
#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/common/display/IGameScreen.hpp"
#include "vesk/common/display/ScreenArgs.hpp"

#include "engine/display/EventDispatcher.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class DisplayObjectContainer;
} // namespace vesk::engine

namespace vesk {

class OuterFrame : public common::OuterFrameBase {
public:
    // The status header, footer and marquee as the frame drives them. Its view dispatches
    // "triggered" with the destination (std::string) of a footer tap.
    class UiFrame {
    public:
        virtual ~UiFrame() = default;
        [[nodiscard]] virtual std::shared_ptr<engine::DisplayObject> view() const = 0;
        // Builds it; runs after the view was added to the frame.
        virtual void initialize() = 0;
        virtual void refresh() = 0;
        virtual void setButtonsEnabled(bool enabled) = 0;
        [[nodiscard]] virtual bool buttonsEnabled() const = 0;
        virtual void setUpperPaneVisible(bool visible) = 0;
        virtual void setUnderPaneVisible(bool visible) = 0;
        // Null empties the marquee and hides its text.
        virtual void setMarqueeTexts(std::shared_ptr<std::vector<std::string>> texts) = 0;
        virtual void startMarquee() = 0;
        [[nodiscard]] virtual std::shared_ptr<common::CommonUIFrame> frame() const = 0;
    };
    // The network overlay: it follows the channel by itself; the frame only clears it.
    class Overlay {
    public:
        virtual ~Overlay() = default;
        [[nodiscard]] virtual std::shared_ptr<engine::DisplayObject> view() const = 0;
        virtual void clear() = 0;
    };

    using Assets = std::shared_ptr<common::IAssets>;
    // The projects and assets of the title are in the root layer; calls back with the names of
    // the projects that failed to load (empty when all loaded).
    using TitleReload =
        std::function<void(const Assets& assets, std::function<void(std::vector<std::string>)>)>;

    // What the frame is built from; start-up gives the real ones, tests their fakes.
    struct Parts {
        // The boot screen; it dispatches "end" once the player is in.
        std::function<std::shared_ptr<engine::DisplayObject>(const Assets& assets, bool skipUnpacking)>
            bootScreen;
        // Its background-animation events come from the root, given as `root`.
        std::function<std::unique_ptr<UiFrame>(const Assets& assets, engine::EventDispatcher& root)> uiFrame;
        std::function<std::unique_ptr<Overlay>(const Assets& assets)> networkView;
        TitleReload reloadTitle;
        // The container the overlay goes on top of (the stage).
        std::function<engine::DisplayObjectContainer*()> overlayParent;
        // Sound: pause, resume, and the voice stopped at once.
        std::function<void()> pauseSound;
        std::function<void()> resumeSound;
        std::function<void()> stopVoice;
        // The screen objects by id; an id without one gets its placeholder.
        std::map<std::string, engine::ScreenNavigator::ScreenFactory> screens;
    };

    static constexpr const char* PROLOGUE_SCENARIO = "story_main/story_main_00/story_main_00";
    static constexpr const char* PROLOGUE_RETURN_LINK = "urn:adv:main";

    explicit OuterFrame(Parts parts);
    ~OuterFrame() override;

    // Once, by start-up, with the root asset layer: puts the boot screen up.
    void start(const Assets& assets);

    void navigateToUrn(const std::string& urn,
                       const std::optional<std::string>& affiliationCode = std::nullopt) override;
    void returnToTitle() override;
    void initMarqueeListMap(const std::shared_ptr<const data::CmdGetMarqueeListResp>& res) override;
    void requestMarquee(std::uint32_t positionId) override;
    void pause() override;
    void resume() override;
    [[nodiscard]] std::shared_ptr<common::CommonUIFrame> ui() const override;
    [[nodiscard]] VeskScreenNavigator& screenNavigator() override { return *screenNav_; }

    // The header and footer as the frame drives them; null before the first end of boot.
    [[nodiscard]] UiFrame* uiFrame() const { return uiFrame_.get(); }
    [[nodiscard]] Overlay* networkView() const { return networkView_.get(); }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& bootScreen() const { return bootScreen_; }
    [[nodiscard]] const std::shared_ptr<common::ScreenArgs>& screenArgs() const { return screenArgs_; }
    [[nodiscard]] std::uint32_t currentMarqueePositionId() const { return currentMarqueePositionId_; }

    // The ids of the navigator, in their order of registration.
    [[nodiscard]] static const std::vector<std::string>& screenIds();
    // The screen's event routes.
    [[nodiscard]] static VeskScreenNavigator::Routes routesOf(const std::string& id);

    void dispose() override;

private:
    struct PaneRule {
        bool upper = true;
        bool under = true;
        std::uint32_t marquee = 0;
    };
    [[nodiscard]] static PaneRule paneRuleOf(const std::string& id);

    void registerScreens();
    void showBootScreen(bool skipUnpacking);
    void onBootEnd();
    void showUiFrame();
    void fetchFirstData(std::function<void()> then);
    void startPrologue();
    void showFirstStoryList();
    void onFooter(const std::string& destination);
    void onScreenChanging(const std::string& id);
    void onScreenChanged();
    void removeNetworkView();
    void fireNetworkError();

    Parts parts_;
    std::shared_ptr<VeskScreenNavigator> screenNav_;
    std::shared_ptr<common::ScreenArgs> screenArgs_ = std::make_shared<common::ScreenArgs>();
    std::shared_ptr<engine::DisplayObject> bootScreen_;
    std::unique_ptr<UiFrame> uiFrame_;
    std::unique_ptr<Overlay> networkView_;
    std::optional<std::map<std::uint32_t, std::vector<std::string>>> marqueeListMap_;
    std::uint32_t currentMarqueePositionId_ = 0;
    engine::ListenerGroup listeners_;
    engine::ListenerHandle bootEnd_;
    engine::ListenerHandle footer_;
    // Expires with the frame, so replies that come after it reach nothing.
    std::shared_ptr<OuterFrame*> self_ = std::make_shared<OuterFrame*>(this);
};

} // namespace vesk
