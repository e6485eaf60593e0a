#pragma once
// The quest screen "quest": it loads its files behind the quest loading dialog, shows the top
// menu (and the quest tutorial once), then the area map with the server's areas and banner 7, or
// the formation view in place of the top menu. A quest started in the area map's departure wizard
// builds the party's missing dressed avatars and the assist's, one by one, and hands the board its
// record. It leaves by "close" (home) and "hexMap" (the board). It also carries the quest road's
// sound names and the two tap sounds that every quest view plays. Its replies, loads, avatar builds
// and delayed calls reach nothing once it is disposed.

#include "vesk/common/display/IGameScreen.hpp"
#include "vesk/common/display/IModule.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/quest/data/AreaMapData.hpp"
#include "vesk/quest/data/DepartureData.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"

#include "engine/display/ScheduleGroup.hpp"
#include "engine/ui/Component.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class DisplayObjectContainer;
class Renderer;
} // namespace vesk::engine
namespace vesk::common {
class CharIconManager;
class ClothedAvatarProject;
class IAssets;
class LayeredAssets;
} // namespace vesk::common
namespace vesk::metrics {
class TimingMetrics;
} // namespace vesk::metrics
namespace vesk::model {
class ICommandChannel;
} // namespace vesk::model
namespace vesk::net {
class WsClient;
} // namespace vesk::net
namespace vesk::screenparam {
class ScreenJumpParam;
} // namespace vesk::screenparam
namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer
namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::quest {

class AreaMap;
class Formation;
class LoadingDialog;
class QuestDetailMenu;
class QuestTopMenu;

class Quest : public engine::Component, public common::IGameScreen, public common::IModule {
public:
    static constexpr const char* HEX_MAP = "hexMap";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* SCREEN_NAME = "quest";
    static constexpr const char* TUTORIAL_FLAG = "quest";

    static constexpr std::uint32_t BANNER_ID = 7;
    static constexpr const char* TOP_BACKGROUND = "bg_qc_001";
    static constexpr const char* AREA_MAP_TEXTURE_ID = "_areaMapTexture";
    static constexpr const char* AREA_MAP_FILE = "quest/a_map_xml/areaMap_01.xml";
    static constexpr const char* AREA_MAP_XML_NAME = "areaMapXml";
    static constexpr int CLIPPING_LEVEL = 2;
    static constexpr std::uint32_t TOP_MENU_MARQUEE = 23;
    static constexpr std::uint32_t FORMATION_MARQUEE = 24;
    static constexpr std::uint32_t AREA_MAP_MARQUEE = 25;
    static constexpr const char* AVATAR_FAILED = "アバターの着替えに失敗しました";

    // The quest road's sounds.
    static constexpr const char* BGM14 = "m_014_fade";
    static constexpr const char* SE_ENCOUNTER = "se_006";
    static constexpr const char* SE_TREASURE = "se_030";

    struct Services {
        // The screen's projects are loaded by a new loader from this maker.
        std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader;
        // Single requests and their replies.
        std::shared_ptr<model::ICommandChannel> channel;
        // The area-list bundle and the status reload.
        net::WsClient* client = nullptr;
        // The frame scheduler the screen's group lives in.
        engine::Juggler* juggler = nullptr;
        // The players of the formation view's walkers and the assist detail's avatar.
        engine::Renderer* renderer = nullptr;
        // Fades the stage through black, calling back at black; defaults to the stage's fade.
        std::function<void(std::function<void()> atBlack)> fadeOut;
    };

    explicit Quest(Services services);
    ~Quest() override;

    [[nodiscard]] const std::shared_ptr<common::ScreenArgs>& screenArgs() const override { return args_; }
    void setScreenArgs(std::shared_ptr<common::ScreenArgs> args) override { args_ = std::move(args); }
    void pause() override {}
    void resume() override {}

    // Queues the music, "se_006" and "se_030", in that order; loads nothing.
    static void enqueueSound(utils::IAssetManager& assets);
    // "se_001" when done, "se_002" otherwise; a sound no store holds plays as nothing.
    static void playSE(bool done = true);
    static void enqueueSspjs(sspjplayer::SspjLoaderManager& loader);

    // Throws IllegalOperationError "areaMapFileUrl is null" for an empty URL.
    void start(const std::string& areaMapUrl);
    // The files named by the area-map file and the screen's other files; IllegalOperationError
    // before the file was read.
    utils::IAssetManager& enqueueDynamicAssets(utils::IAssetManager& assets) const;
    // Calls back at once when the party is cached, else once the character-list reply stored it.
    void whenFormationReady(std::function<void()> callback);

    [[nodiscard]] const std::optional<AreaMapData>& areaMapData() const { return areaMapData_; }
    [[nodiscard]] const std::shared_ptr<common::LayeredAssets>& assets() const { return assets_; }
    [[nodiscard]] const std::shared_ptr<LoadingDialog>& loadingDialog() const { return loadingDialog_; }
    [[nodiscard]] const std::shared_ptr<QuestTopMenu>& topMenu() const { return topMenu_; }
    [[nodiscard]] const std::shared_ptr<AreaMap>& areaMap() const { return areaMap_; }
    [[nodiscard]] const std::shared_ptr<Formation>& formation() const { return formation_; }
    // The started quest while its avatars are built, none before and after.
    [[nodiscard]] const std::optional<DepartureData>& departure() const { return departure_; }
    // The area-list and banner replies by reply number: the areas are kept and the area map opens.
    void onAreaList(const std::map<int, std::shared_ptr<data::Message>>& results);
    // The character ids of the avatars the departure still builds, the one building first (100 the
    // assist); empty when none builds.
    [[nodiscard]] std::vector<int> avatarsToBuild() const;
    // Builds the missing avatars of a started quest, then hands the board its record and leaves by
    // "hexMap". Throws Error "アバターの着替えに失敗しました" when a build fails, and a textless
    // Error for an area not in the last area list or a quest without a board name.
    void onQuestDepart(DepartureData departure);

    void dispose() override;

protected:
    void initialize() override;

private:
    void requestFormation();
    void onFormation(const std::shared_ptr<data::Message>& reply);
    void onPhase1Complete();
    void startPhase2();
    void onProjectsLoaded(sspjplayer::SspjLoaderManager& loader);
    void showUI();
    void onAreaMapButtonTriggered();
    void removeTopMenu();
    void onFormationButtonTriggered();
    void showFormation(std::shared_ptr<common::LayeredAssets> layer);
    void onFormationEnd();
    [[nodiscard]] std::shared_ptr<QuestDetailMenu> makeDetailMenu();
    void loadNextClothedAvatarProject();
    void finish();
    // A call that runs only while the screen is alive and not disposed.
    [[nodiscard]] std::function<void()> guarded(std::function<void(Quest&)> callback);

    Services services_;
    std::shared_ptr<common::ScreenArgs> args_;
    std::shared_ptr<common::LayeredAssets> assets_;
    std::shared_ptr<LoadingDialog> loadingDialog_;
    std::shared_ptr<engine::DisplayObjectContainer> uiLayer_;
    std::shared_ptr<QuestTopMenu> topMenu_;
    std::shared_ptr<AreaMap> areaMap_;
    std::shared_ptr<Formation> formation_;
    // The formation view's layer while it loads; the view owns it once made.
    std::shared_ptr<common::LayeredAssets> formationLayer_;
    sspjplayer::LoaderContextPtr loaderContext_;
    std::optional<AreaMapData> areaMapData_;
    std::map<std::uint32_t, std::shared_ptr<data::CmddArea>> areaInfoById_;
    std::unique_ptr<common::CharIconManager> charIconManager_;
    std::shared_ptr<screenparam::ScreenJumpParam> screenJumpParam_;
    std::unique_ptr<metrics::TimingMetrics> timingMetrics_;
    std::optional<DepartureData> departure_;
    // The avatars still to build, taken from the back; the one building holds itself here.
    std::vector<std::shared_ptr<common::ClothedAvatarProject>> toBuild_;
    std::shared_ptr<common::ClothedAvatarProject> building_;
    // Built avatars whose handler ran, kept until a later frame.
    std::vector<std::shared_ptr<common::ClothedAvatarProject>> spent_;
    std::shared_ptr<sspjplayer::SspjLoaderManager> loader_;
    std::string areaMapUrl_;
    int phase1Runs_ = 0;
    // The character-list request: none sent, sent, or refused by the channel.
    enum class FormationRequest { None, Sent, Refused } formationRequest_ = FormationRequest::None;
    std::vector<std::function<void()>> formationWaiters_;
    std::optional<engine::ScheduleGroup> group_;
    engine::ListenerGroup listeners_;
    engine::ListenerGroup menuListeners_;
    engine::ListenerGroup formationListeners_;
    engine::ListenerGroup mapListeners_;
    engine::ListenerHandle transitionOut_;
};

} // namespace vesk::quest
