// The area map's taps on a small map: the quest request that cannot be sent, a jump handed in, the
// arrows during and after the opening, the banner's links, and what a map disposed mid-zoom leaves
// running.

#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/quest/data/DepartureData.hpp"
#include "vesk/quest/display/QuestDetailMenu.hpp"
#include "vesk/quest/display/QuestSelector.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Texture.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/ScrollContainer.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace vesk::quest {
namespace {

// Taller than the viewport at the map's scale of 0.75.
constexpr const char* MAP_XML = R"(<areaMap background="map.png" width="800" height="3000">
  <clippings><clipping level="2" x="0" y="0" width="800" height="3000"/></clippings>
  <items><item id="1" x="200" y="300"/><item id="2" x="500" y="400"/></items>
</areaMap>)";

// Holds what an area map needs around it: stocked art, two areas that match the two items of the
// XML, a pop-up manager and a command channel that records what is sent. A test opens a map, acts
// on its icon buttons or on the player made last, and moves time on by hand through the juggler.
// Tests that open several maps in one run share the channel and the navigations, so they clear
// these for each row and remove each map before the next.
class AreaMapTest : public common::testing::ControlTest {
protected:
    AreaMapTest()
    {
        assets->stockProject(common::Projects::AREA_MAP_ARROWS().id);
        assets->stockProject(common::Projects::POPUP().id);
        assets->stockTexture(Quest::AREA_MAP_TEXTURE_ID,
                             engine::Texture::fromColor(*gl.renderer, 8, 8, 0xFF305030));
        for (const char* icon : {"ic_map_001", "ic_map_002"}) {
            assets->stockTexture(icon, engine::Texture::fromColor(*gl.renderer, 16, 16, 0xFFE06040));
        }
        document.load_string(MAP_XML);
        for (const std::uint32_t id : {1U, 2U}) {
            auto area = std::make_shared<data::CmddArea>();
            area->areaId = id;
            areas[id] = area;
        }
        // The map's retry question goes to the installed manager, so this has to be in place
        // before a map is opened.
        engine::PopUpManager::install(manager);
    }
    ~AreaMapTest() override
    {
        // Open pop-ups go while their manager is still installed. The manager is then taken out,
        // so that it is not left behind for the next test once this fixture's members are gone.
        manager->removeAllPopUps(true);
        engine::PopUpManager::install(nullptr);
    }

    // Makes a map without a detail wizard and brings it to its first draw. Links that leave the
    // map are recorded as "urn affiliation" instead of being followed.
    std::shared_ptr<AreaMap> open(std::shared_ptr<data::CmddBanner> banner = nullptr,
                                  std::shared_ptr<screenparam::ScreenJumpParam> jump = nullptr)
    {
        AreaMap::Services services;
        services.channel = channel;
        services.navigateToUrn = [this](const std::string& urn, const std::string& affiliation) {
            navigations.push_back(urn + " " + affiliation);
        };
        auto map = std::make_shared<AreaMap>(
            assets, AreaMapData::loadFromXml(document.document_element(), "areaMap_01.xml"), areas,
            std::move(banner), Quest::CLIPPING_LEVEL, std::move(services));
        map->setSize(640, 1136);
        // The jump is read at the first draw, so it has to be set before validate(), which makes
        // that draw happen at once instead of at a later frame.
        map->screenJumpParam = std::move(jump);
        stage->addChild(map);
        map->validate();
        return map;
    }
    [[nodiscard]] std::shared_ptr<common::CommandRetryDialog> retryDialog() const
    {
        // The dialog is a direct child of the manager's root, not of the map, which is why it can
        // outlive the map that asked. Null means that no question is open.
        for (const auto& child : manager->root()->children()) {
            if (auto dialog = std::dynamic_pointer_cast<common::CommandRetryDialog>(child)) {
                return dialog;
            }
        }
        return nullptr;
    }
    // Counts the sends of one command since the list was last cleared. A send that the channel
    // refused is counted too.
    int requests(int commandNo) const
    {
        return static_cast<int>(
            std::count_if(channel->sent.begin(), channel->sent.end(),
                          [commandNo](const auto& sent) { return sent.commandNo == commandNo; }));
    }
    int questRequests() const { return requests(data::CmdGetQuestList::CMD); }

    // Members are ready before the constructor's body stocks anything, and gl stands first because
    // the textures made there need its renderer.
    engine::testing::GlTestContext gl{64, 64};
    // The manager the map's question goes to.
    std::shared_ptr<engine::PopUpManager> manager = std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
    std::shared_ptr<model::testing::FakeCommandChannel> channel =
        std::make_shared<model::testing::FakeCommandChannel>();
    pugi::xml_document document;
    AreaMap::AreaTable areas;
    std::vector<std::string> navigations;
};

// Refuses the first quest request and answers the question that follows, once with each button.
// Both rows start alike, so the number of requests, the open detail and the final scale show what
// the answer alone changed.
TEST_F(AreaMapTest, AQuestRequestThatCannotBeSentAsksToSendAgain)
{
    struct Row {
        const char* name;
        const char* button;
        // Requests sent in all, and whether the detail is still open afterwards.
        int requests;
        bool detailOpen;
    };
    const Row rows[] = {
        {"yes sends again and keeps the detail open", "popup_yes_btn", 2, true},
        {"no closes the detail", "popup_no_btn", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        channel->sent.clear();
        const auto map = open();
        // Set after the map is open, so that the refusal meets the request made by the icon's tap.
        channel->nextResult = -1;
        map->iconButton(2)->dispatchEventWith(engine::Button::TRIGGERED);
        EXPECT_EQ(map->selectedArea(), 2);
        EXPECT_EQ(questRequests(), 1);
        ASSERT_TRUE(retryDialog()) << "the refused send offers to send again";
        EXPECT_EQ(map->selectedArea(), 2) << "the detail waits for the answer";

        // The channel accepts again before the answer is given; otherwise the repeated request
        // would be refused as well and bring up another question.
        channel->nextResult = 0;
        // The dialog made its player last, so this is the dialog's and not the map's. Its
        // animation is run to the end before the tap and once more after it, before the results
        // are read.
        auto& dialogPlayer = lastPlayer();
        dialogPlayer.finish();
        dialogPlayer.tap(row.button);
        dialogPlayer.finish();
        EXPECT_FALSE(retryDialog());
        EXPECT_EQ(questRequests(), row.requests);
        EXPECT_EQ(map->selectedArea().has_value(), row.detailOpen);
        // Long enough for the zoom in and the way back together, so the scale is final in both
        // rows: zoomed when the detail stayed open, the default when it closed.
        juggler.advanceTime(AreaMap::ZOOM_SECONDS + AreaMap::RETURN_SECONDS);
        EXPECT_FLOAT_EQ(map->canvas()->scaleX(),
                        row.detailOpen ? AreaMap::ZOOM_MAP_SCALE : AreaMap::DEFAULT_MAP_SCALE);
        map->removeFromParent(true);
    }
}

TEST_F(AreaMapTest, TheWizardOpensOnTheAreasQuestsClosesTheDetailAndDepartsWithTheArea)
{
    // The wizard needs art that the fixture does not stock, because the maps from open() have no
    // wizard.
    assets->stockProject(common::Projects::AREA_MAP_DETAIL().id);
    // The factory below holds a reference to this, so it has to live for as long as the map can
    // call the factory.
    const common::CharIconManager icons(*assets);
    AreaMap::Services services;
    services.channel = channel;
    // The factory is called by the map; both the assist and the final page send through the same
    // recording channel.
    services.detailMenu = [this, &icons] {
        QuestDetailMenu::Services pages;
        pages.assist.channel = channel;
        pages.final.channel = channel;
        return std::make_shared<QuestDetailMenu>(assets, icons, std::move(pages));
    };
    auto map = std::make_shared<AreaMap>(
        assets, AreaMapData::loadFromXml(document.document_element(), "areaMap_01.xml"), areas, nullptr,
        Quest::CLIPPING_LEVEL, std::move(services));
    stage->addChild(map);
    map->validate();
    const auto wizard = map->detailMenu();
    ASSERT_TRUE(wizard);
    EXPECT_FALSE(wizard->visible()) << "hidden until an area's quests arrive";

    map->iconButton(2)->dispatchEventWith(engine::Button::TRIGGERED);
    auto quests = std::make_shared<data::CmdGetQuestListResp>();
    // The list is optional in the response, so it has to be created before quests are added.
    quests->questList.emplace();
    for (const std::uint32_t id : {201U, 202U}) {
        auto quest = std::make_shared<data::CmddQuest>();
        quest->questId = id;
        quests->questList->push_back(quest);
    }
    channel->reply(quests);
    EXPECT_TRUE(wizard->visible());
    // The selector's animation is run to its end before its missions are counted; the two quests
    // of the reply give two.
    static_cast<common::testing::FakeControlPlayer&>(*wizard->questSelector()->animePlayer()).finish();
    EXPECT_EQ(wizard->questSelector()->pageMissions().size(), 2u);

    map->closeIconDetail();
    EXPECT_FALSE(wizard->visible());
    EXPECT_FALSE(map->selectedArea());

    // Closing the detail cleared the selection, so the area is chosen again for the departure.
    // This reply carries no quest list at all, and the wizard can still depart.
    map->iconButton(2)->dispatchEventWith(engine::Button::TRIGGERED);
    channel->reply(std::make_shared<data::CmdGetQuestListResp>());
    std::vector<std::uint32_t> departed;
    const auto listener = map->addEventListener(AreaMap::DEPART, [&departed](engine::Event& event) {
        departed.push_back(std::any_cast<DepartureData>(event.data()).areaId);
    });
    // The wizard's data names no area. The listener still receives 2, so the map fills in its
    // selected area before it passes the departure on.
    wizard->dispatchEventWith(QuestDetailMenu::DEPART, false, DepartureData{});
    EXPECT_EQ(departed, (std::vector<std::uint32_t>{2}));
    EXPECT_TRUE(map->disposed()) << "the map leaves with its departure";
}

TEST_F(AreaMapTest, AJumpHandedInZoomsIntoAShownAreaAtTheFirstDrawOnly)
{
    struct Row {
        const char* urn;
        std::optional<int> zoomedArea;
    };
    // Only the first row names an area of the map. Area 5 is a valid number without an area, "two"
    // is no number and the last has no area part; each of these is dropped without a zoom or a
    // request.
    const Row rows[] = {
        {"urn:quest:area:2", 2},
        {"urn:quest:area:5", std::nullopt},
        {"urn:quest:area:two", std::nullopt},
        {"urn:quest:top", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.urn);
        channel->sent.clear();
        const auto map = open(nullptr, std::make_shared<screenparam::ScreenJumpParam>(row.urn, "win"));
        EXPECT_FALSE(map->screenJumpParam) << "consumed at the first draw";
        EXPECT_EQ(map->selectedArea(), row.zoomedArea);
        // Time has not moved since the first draw, so a started zoom must still be running here.
        EXPECT_EQ(map->zoomRunning(), row.zoomedArea.has_value());
        EXPECT_EQ(questRequests(), row.zoomedArea ? 1 : 0);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{}) << "a jump plays no tap sound";
        map->removeFromParent(true);
    }
}

TEST_F(AreaMapTest, AnArrowScrollsOneViewportOnceTheOpeningHasPlayed)
{
    const auto map = open();
    // The map's content measured, as at a frame.
    map->viewport()->validate();
    auto& player = lastPlayer();
    player.tap("quest_under");
    // The full scroll time passes, so a scroll that had wrongly started would be seen in the
    // position.
    juggler.advanceTime(AreaMap::SCROLL_SECONDS);
    EXPECT_EQ(map->viewport()->verticalScrollPosition(), 0) << "ignored during the opening";

    player.finish();
    ASSERT_TRUE(map->opened());
    player.tap("quest_under");
    juggler.advanceTime(AreaMap::SCROLL_SECONDS);
    // The map is 3000 x 0.75 = 2250 high, so a step of one viewport stays inside it as long as the
    // viewport is at most 1125 high.
    EXPECT_FLOAT_EQ(map->viewport()->verticalScrollPosition(), map->viewport()->height());
}

// The sound is the same for each link; what differs is where the link leads. An area link stays in
// the map, another one goes to navigateToUrn, and an empty one does neither and is not reported to
// the server.
TEST_F(AreaMapTest, ABannerTapSoundsReportsTheTapAndFollowsItsLink)
{
    struct Row {
        const char* name;
        const char* link;
        std::optional<int> zoomedArea;
        std::vector<std::string> navigations;
        int tapsRecorded;
    };
    const Row rows[] = {
        {"an area link zooms into its area", "urn:quest:area:2", 2, {}, 1},
        {"another link goes to the root frame", "urn:shop:top", std::nullopt, {"urn:shop:top banner7"}, 1},
        {"an empty link only sounds", "", std::nullopt, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        channel->sent.clear();
        navigations.clear();
        auto banner = std::make_shared<data::CmddBanner>();
        banner->imgFileName = "ad_quest_01";
        banner->link = row.link;
        const auto map = open(banner);
        auto& player = lastPlayer();
        // The opening is over before the tap, and the sounds up to here are taken away so that
        // only the tap's own remains to be compared.
        player.finish();
        (void)takeSounds();

        player.tap(AreaMap::BANNER_PART_NAME);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
        EXPECT_EQ(requests(data::CmdTapBanner::CMD), row.tapsRecorded);
        EXPECT_EQ(map->selectedArea(), row.zoomedArea);
        EXPECT_EQ(navigations, row.navigations);
        map->removeFromParent(true);
    }
}

// The refused request leaves two things pending at once, the running zoom and the open question.
// The map is then removed, and both are driven on to show that neither reaches it.
TEST_F(AreaMapTest, AMapDisposedDuringItsZoomOrItsRetryQuestionRunsNothingMore)
{
    const auto map = open();
    channel->nextResult = -1;
    map->iconButton(1)->dispatchEventWith(engine::Button::TRIGGERED);
    ASSERT_TRUE(map->zoomRunning());
    ASSERT_TRUE(retryDialog());
    // Read before the removal and compared after more time has passed; the test's own pointer
    // keeps the map readable.
    const float scale = map->canvas()->scaleX();
    map->removeFromParent(true);

    // A repeated request would now be accepted and counted, so a count of 1 shows that the answer
    // did not send it.
    channel->nextResult = 0;
    auto& dialogPlayer = lastPlayer();
    dialogPlayer.finish();
    dialogPlayer.tap("popup_yes_btn");
    dialogPlayer.finish();
    // Twice the zoom's length, so a zoom still running would have reached its end.
    juggler.advanceTime(AreaMap::ZOOM_SECONDS * 2);
    EXPECT_EQ(questRequests(), 1) << "the answer reaches no disposed map";
    EXPECT_FLOAT_EQ(map->canvas()->scaleX(), scale) << "the zoom stopped with the map";
}

} // namespace
} // namespace vesk::quest
