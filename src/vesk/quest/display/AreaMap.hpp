#pragma once
// The area map: the map picture cut to a clipping level in a touch-scrolled viewport, one icon per
// area that the server lists and the level holds (with a new mark on new areas), four scroll
// arrows and the banner. Tapping an icon zooms into it and asks for the area's quests (offering to
// ask again when the request cannot be sent); the quest list's host closes the detail again, which
// zooms back. An area URN handed in opens its area at the first draw. Every tween, delayed call
// and reply runs in the view's own group.

#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/quest/data/AreaMapData.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class Button;
class DisplayObjectContainer;
class ScrollContainer;
} // namespace vesk::engine
namespace vesk::model {
class ICommandChannel;
} // namespace vesk::model
namespace vesk::screenparam {
class ScreenJumpParam;
} // namespace vesk::screenparam

namespace vesk::quest {

class QuestDetailMenu;
struct DepartureData;

class AreaMap : public common::SspjBasedControl {
public:
    static constexpr const char* DEPART = "depart";
    static constexpr float DEFAULT_MAP_SCALE = 0.75F;
    static constexpr float ZOOM_MAP_SCALE = 1.5F;
    static constexpr const char* BANNER_PART_NAME = "quest_ad";
    static constexpr const char* ICON_PREFIX = "ic_map_";
    static constexpr const char* ANIME = "quest_limit";
    static constexpr const char* OPENING_END_LABEL = "q_front_end";
    static constexpr float VIEWPORT_TOP = 52;
    static constexpr float VIEWPORT_BOTTOM_MARGIN = 162;
    static constexpr double ZOOM_SECONDS = 0.8;
    static constexpr double RETURN_SECONDS = 0.15;
    static constexpr double SCROLL_SECONDS = 0.3;
    // The new mark's top-left corner from the icon's centre.
    static constexpr float NEW_MARK_X = -186;
    static constexpr float NEW_MARK_Y = -116;
    static constexpr const char* BANNER_AFFILIATION = "banner7";
    static constexpr std::uint32_t MARQUEE_POSITION = 25;

    using AreaTable = std::map<std::uint32_t, std::shared_ptr<data::CmddArea>>;

    struct Services {
        std::shared_ptr<model::ICommandChannel> channel;
        // The new mark's project (NEW_FLAG of the root layer); none shows no marks.
        std::shared_ptr<sspjplayer::Project> newFlag;
        // Jumps by a banner link that is not an area of this map.
        std::function<void(const std::string& urn, const std::string& affiliation)> navigateToUrn;
        // Makes the departure wizard that hosts an area's quests; none closes the detail at once.
        std::function<std::shared_ptr<QuestDetailMenu>()> detailMenu;
        // Fades the stage out and calls back at black; none calls back at once.
        std::function<void(std::function<void()> atBlack)> fadeOut;
    };

    // Throws Error "Invalid clipping level: {level}" for a level the file lacks, and Error for a
    // clipping without a positive size. A negative level shows the whole map.
    AreaMap(std::shared_ptr<common::IAssets> assets, const AreaMapData& mapData,
            const AreaTable& areaInfoById, std::shared_ptr<data::CmddBanner> bannerInfo, int clippingLevel,
            Services services);
    ~AreaMap() override;

    // Consumed at the first draw.
    std::shared_ptr<screenparam::ScreenJumpParam> screenJumpParam;

    // The icons shown, relative to the clipping.
    [[nodiscard]] const std::vector<MapIconData>& clippedIcons() const { return clippedIcons_; }
    [[nodiscard]] const std::optional<AreaClipping>& clipping() const { return clipping_; }
    [[nodiscard]] engine::DisplayObjectContainer* canvas() const { return canvas_.get(); }
    [[nodiscard]] engine::ScrollContainer* viewport() const { return viewport_.get(); }
    // The button of a shown icon, or null.
    [[nodiscard]] std::shared_ptr<engine::Button> iconButton(int areaId) const;
    [[nodiscard]] bool hasNewMark(int areaId) const;
    [[nodiscard]] std::optional<int> selectedArea() const;
    [[nodiscard]] bool opened() const { return opened_; }
    [[nodiscard]] bool zoomRunning() const { return zoom_ != nullptr; }
    [[nodiscard]] const std::shared_ptr<QuestDetailMenu>& detailMenu() const { return detailMenu_; }

    // Zooms into the shown icon of that area without a sound; nothing for an area not shown.
    void fakeButtonTap(int areaId);
    void closeIconDetail();
    // Scrolls by one viewport in the arrow's direction ("quest_up", "quest_under", ...).
    void scrollByArrow(const std::string& partName);

    void dispose() override;

    // The area id of an area URN ("urn:quest:area:{id}"), none for another URN. Throws Error
    // "Invalid URN (areaId is NaN): " + urn for an area URN without a whole decimal id.
    [[nodiscard]] static std::optional<int> areaIdOf(const std::string& urn);

protected:
    void initialize() override;
    void startPlayer() override;
    void draw() override;
    // Before the opening has played a part's tap only sounds.
    void onButtonTriggered(const std::string& partName) override;

private:
    struct ShownIcon {
        MapIconData data;
        std::shared_ptr<engine::Button> button;
        bool marked = false;
    };

    void buildMap();
    void addObjectsOnMap();
    void measureViewport();
    void zoomInOnIcon(std::size_t index);
    void openIconDetail(std::size_t index);
    // After a request that could not be sent: yes sends it again, anything else closes the detail.
    void askToResend(std::size_t index);
    void onQuestList(const std::shared_ptr<data::Message>& reply);
    void stopCanvasTween();
    void initBanner();
    void onBannerTriggered();
    void jumpAtFirstDraw();
    void setDetailOpen(bool open);
    void makeDetailMenu();
    void zoomOut();
    void onDepart(DepartureData departure);

    std::shared_ptr<common::IAssets> assets_;
    Services services_;
    int mapWidth_;
    int mapHeight_;
    std::optional<AreaClipping> clipping_;
    std::vector<MapIconData> clippedIcons_;
    std::shared_ptr<data::CmddBanner> bannerInfo_;
    std::shared_ptr<engine::ScrollContainer> viewport_;
    std::shared_ptr<engine::DisplayObjectContainer> canvas_;
    std::vector<ShownIcon> shown_;
    std::optional<std::size_t> selected_;
    std::shared_ptr<engine::Tween> zoom_;
    std::shared_ptr<engine::Tween> scroll_;
    float containerWidth_ = -1;
    float containerHeight_ = -1;
    float iconHeightCache_ = -1;
    bool opened_ = false;
    std::shared_ptr<QuestDetailMenu> detailMenu_;
    engine::ListenerGroup listeners_;
};

} // namespace vesk::quest
