#pragma once
// The story menu screen "story": it loads its files behind the story loading dialog, plays the menu
// music and shows the story selector over the menu background. While the first chapter's first
// story is unread it is forced: the hint text, the main chapters only and the tutorial on every
// visit. It announces the stories that the last reading unlocked, one pop-up at a time, and
// leaves by "adv" with the chosen story's ADVScreenParam in the hand-over slot. Its loads, replies
// and pop-ups reach nothing once it is disposed. Not the chapter record `vesk::model::Story`.

#include "vesk/adventure/PopUpItem.hpp"
#include "vesk/boot/LifeGuard.hpp"
#include "vesk/common/display/IGameScreen.hpp"
#include "vesk/common/display/IModule.hpp"
#include "vesk/common/display/list/ITextureSource.hpp"

#include "engine/display/ScheduleGroup.hpp"
#include "engine/ui/Component.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class Image;
class Quad;
class TextField;
} // namespace vesk::engine
namespace vesk::common {
class LayeredAssets;
} // namespace vesk::common
namespace vesk::model {
class ICommandChannel;
} // namespace vesk::model
namespace vesk::screenparam {
class ADVScreenParam;
} // namespace vesk::screenparam
namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer

namespace vesk::adventure {

class LoadingDialog;
class StorySelector;

class Story : public engine::Component,
              public common::IGameScreen,
              public common::IModule,
              public common::ITextureSource {
public:
    static constexpr const char* SCREEN_NAME = "story";
    static constexpr const char* ADV = "adv";
    static constexpr const char* BGM = "m_002_fade";
    static constexpr const char* NEW_TEXTURE = "new";
    static constexpr const char* FIRST_STORY_FLAG = "1stStoryTutorial";
    static constexpr const char* ALL_OPEN_FLAG = "2ndStoryTutorial";
    static constexpr const char* TUTORIAL_FLAG = "story";
    static constexpr const char* HINT =
        "第1狗1章を読み終えると他のページが解禁します。\nまずはストーリーを読み進めましょう！";
    static constexpr const char* ALL_OPEN = "全てのページが解禁されました！";
    static constexpr const char* ALL_OPEN_JUMP = "urn:home";

    struct Services {
        // The screen's projects are loaded by a new loader from this maker.
        std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader;
        // Every request of the screen and its selector.
        std::shared_ptr<vesk::model::ICommandChannel> channel;
        // The frame scheduler the screen's group lives in.
        engine::Juggler* juggler = nullptr;
        // The stamina recovery flow over the screen's layer; calls back once when it ends. None
        // answers the offer as refused.
        std::function<void(const std::shared_ptr<common::IAssets>& assets, std::function<void()> done)>
            recoverStamina;
    };

    explicit Story(Services services);
    ~Story() override;

    [[nodiscard]] const std::shared_ptr<common::ScreenArgs>& screenArgs() const override { return args_; }
    void setScreenArgs(std::shared_ptr<common::ScreenArgs> args) override { args_ = std::move(args); }
    void pause() override {}
    void resume() override {}

    // The cells "new" (NEW_FLAG) and "common_select_btn" (COMMON_PARTS_SSCE), else the first STORY
    // cell of that name, kept once found; null, keeping nothing, for a name no cell has.
    [[nodiscard]] std::shared_ptr<engine::Texture> getTexture(const std::string& name) const override;
    // True shows the background picture, false the black quad.
    void setBackgroundImageVisibility(bool visible);

    [[nodiscard]] bool force1stStory() const { return force1stStory_; }
    [[nodiscard]] const std::shared_ptr<common::LayeredAssets>& assets() const { return assets_; }
    [[nodiscard]] const std::shared_ptr<LoadingDialog>& loadingDialog() const { return loadingDialog_; }
    [[nodiscard]] const std::shared_ptr<StorySelector>& selector() const { return selector_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& hintText() const { return hint_; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& backgroundImage() const { return background_; }
    [[nodiscard]] const std::shared_ptr<engine::Quad>& blackQuad() const { return black_; }
    // The pop-ups still to show after the one on screen.
    [[nodiscard]] const std::deque<PopUpItem>& popUpQueue() const { return popUps_; }

    void dispose() override;

protected:
    void initialize() override;

private:
    void onAssetsLoaded();
    void onProjectsLoaded(sspjplayer::SspjLoaderManager& loader);
    void buildMenu();
    void addHint();
    void addBackground();
    [[nodiscard]] std::shared_ptr<screenparam::ScreenJumpParam> readHandOver();
    void showTutorial();
    void enableFooter();
    void showNextPopUp();
    void onSelect(const std::shared_ptr<screenparam::ADVScreenParam>& param);

    Services services_;
    std::shared_ptr<common::ScreenArgs> args_;
    std::shared_ptr<common::LayeredAssets> assets_;
    std::shared_ptr<LoadingDialog> loadingDialog_;
    std::shared_ptr<sspjplayer::SspjLoaderManager> loader_;
    std::shared_ptr<StorySelector> selector_;
    std::shared_ptr<engine::TextField> hint_;
    std::shared_ptr<engine::Image> background_;
    std::shared_ptr<engine::Quad> black_;
    mutable std::map<std::string, std::shared_ptr<engine::Texture>> textures_;
    mutable bool texturesSeeded_ = false;
    bool force1stStory_ = false;
    std::deque<PopUpItem> popUps_;
    std::optional<engine::ScheduleGroup> group_;
    engine::ListenerGroup listeners_;
    // The pop-ups' answers reach the screen only until it is disposed.
    boot::LifeGuard guard_;
};

} // namespace vesk::adventure
