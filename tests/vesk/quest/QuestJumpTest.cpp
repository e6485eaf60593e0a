// The quest screen entered by a jump, loaded to its end: its files from a resource folder through
// the asset doubles, its projects already in the root layer, and its requests on the client's
// channel over the scripted socket. From "win" it shows no top menu or tutorial and opens the map
// at once, zoomed into the area.

#include "vesk/quest/Quest.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"
#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "vesk/net/ClientStack.hpp"
#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/quest/display/QuestTutorial.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include <gtest/gtest.h>

namespace vesk::quest {
namespace {

// The item ids 1 and 3 are those that answerAreaList sends, and 3 is the area the jump names. The
// level 2 clipping spans the whole 800 by 1600 map, so both items lie within it.
constexpr const char* MAP_XML = R"(<areaMap background="map.png" width="800" height="1600">
  <clippings><clipping level="2" x="0" y="0" width="800" height="1600"/></clippings>
  <items><item id="1" x="200" y="300"/><item id="3" x="500" y="900"/></items>
</areaMap>)";

// Requests leave by two ways here: the area list and the banners go through the client's socket,
// the player info through the fake channel. A test has to look in the right one, and to clear both
// when it enters the screen more than once.
class QuestJumpTest : public common::testing::ControlTest {
protected:
    QuestJumpTest()
    {
        // The first two entries are the same temporary folder, the one the files below are written
        // to.
        utils::AssetUtil::setDirectories({files.dir.path(), files.dir.path(), std::nullopt, "1.0.0"});
        utils::AssetUtil::initNativeResDir();
        files.z("res/quest/a_map_xml/areaMap_01.xmlz", MAP_XML);
        files.rqz("res/quest/common/background/map.rqz", 16, 32);
        for (const char* icon : {"ic_map_001", "ic_map_002", "ic_map_003"}) {
            files.rqz(std::string("res/quest/common/image/map_icon/") + icon + ".rqz", 8, 8);
        }
        // Relative names are files of the resource folder, as the app resolves them.
        root->setPathResolver([](const std::string& name) {
            return std::filesystem::path(utils::AssetUtil::resolveNativeResFile(name));
        });
        // Every project the screen asks for is in the root layer already.
        sspjplayer::SspjLoaderManager::ProjectMap projects;
        // Entries are keyed by the id of their info, and the projects are made from a name alone.
        // No project file is written to the folder, so a project the screen newly needs has to be
        // added to this list.
        for (const auto* info :
             {&common::Projects::QUEST_TOP_MENU(), &common::Projects::AREA_MAP_ARROWS(),
              &common::Projects::AREA_MAP_DETAIL(), &common::Projects::FRIEND_DETAIL(),
              &common::Projects::AVATAR(), &common::Projects::FORMATION(), &common::Projects::POPUP(),
              &common::Projects::COMMON_UI(), &common::Projects::COMMON6()}) {
            projects[info->id] = std::make_shared<sspjplayer::Project>(info->id + ".sspj");
        }
        root->addAllProject(projects);
        stack.connect("1");
        // An empty list counts as a cached party, so the screen does not ask for one on entry.
        // With no value set it would send that request as well.
        Vesk::setCharFormation(model::FormationChar::List{});
    }
    // The screen was given plain pointers to the client and the juggler, so it leaves the stage
    // here, while the fixture's members still exist. The formation is static state of Vesk and
    // would otherwise carry over into the next test.
    ~QuestJumpTest() override
    {
        stage->removeChildren(true);
        Vesk::setCharFormation(std::nullopt);
    }

    // The services and the arguments are in place before the screen joins the stage and is
    // validated. Loads are brought to their end by hand through the rig, so the caller can expect
    // the loading dialog to be gone on return.
    std::shared_ptr<Quest> enter(std::optional<std::string> prevScreen)
    {
        Quest::Services services;
        services.makeLoader = [] { return std::make_unique<sspjplayer::SspjLoaderManager>(); };
        services.channel = channel;
        services.client = &stack.client;
        services.juggler = &juggler;
        auto screen = std::make_shared<Quest>(std::move(services));
        auto args = std::make_shared<common::ScreenArgs>();
        args->assets = root;
        args->nextScreenParameter = std::make_shared<screenparam::ScreenJumpParam>(
            screenparam::ScreenJumpParam::buildForQuestArea(3, std::move(prevScreen)));
        screen->setScreenArgs(args);
        stage->addChild(screen);
        screen->validate();
        rig.finish();
        rig.finish();
        return screen;
    }
    // The area list and the banners, as the devserver answers them.
    void answerAreaList()
    {
        const auto& sent = stack.ws().sent;
        // The replies below find their requests by position from the end, and with fewer than two
        // the unsigned subtraction would wrap around. A failed assertion leaves only this helper:
        // the calling test goes on.
        ASSERT_GE(sent.size(), 2u);
        data::CmdGetAreaListResp areas;
        areas.areaList.emplace();
        for (const std::uint32_t id : {1U, 3U}) {
            auto area = std::make_shared<data::CmddArea>();
            area->areaId = id;
            areas.areaList->push_back(area);
        }
        // The area list is taken to be the last request but one and the banners the last, and each
        // reply carries the number of its request. The list of sent requests is read again after
        // this reply, so the order holds only while handling it sends nothing new.
        stack.reply(sent[sent.size() - 2].seq, areas);
        data::CmdGetBannerResp banners;
        banners.bannerMap.emplace();
        stack.reply(sent.back().seq, banners);
    }
    // Counts what went over the socket since its list was last cleared. Requests on the fake
    // channel are not included.
    [[nodiscard]] int sentOf(int commandNo)
    {
        const auto& sent = stack.ws().sent;
        return static_cast<int>(std::count_if(
            sent.begin(), sent.end(), [commandNo](const auto& request) { return request.no == commandNo; }));
    }
    // Looks by type among the direct children of the pop-up root, not deeper.
    [[nodiscard]] bool tutorialShown() const
    {
        for (const auto& child : popUps.root()->children()) {
            if (std::dynamic_pointer_cast<QuestTutorial>(child)) {
                return true;
            }
        }
        return false;
    }

    vesk::testing::AssetFiles files;
    vesk::testing::AssetTestRig rig;
    vesk::testing::ClientStack stack;
    // Built from the rig's services, so it has to stay declared after the rig.
    std::shared_ptr<common::LayeredAssets> root =
        std::make_shared<common::LayeredAssets>(nullptr, rig.services());
    std::shared_ptr<model::testing::FakeCommandChannel> channel =
        std::make_shared<model::testing::FakeCommandChannel>();
};

// The two rounds differ only in the player info: one request after "win", none without a previous
// screen. Everything else must come out the same, since it depends on the jump and not on where
// the jump came from.
TEST_F(QuestJumpTest, AJumpFromAWinOpensTheMapAtOnceZoomedIntoItsAreaWithoutTopMenuOrTutorial)
{
    for (const auto& [prevScreen, playerInfos] :
         {std::pair{std::optional<std::string>("win"), 1}, std::pair{std::optional<std::string>(), 0}}) {
        SCOPED_TRACE(prevScreen.value_or("no previous screen"));
        channel->sent.clear();
        const auto screen = enter(prevScreen);
        ASSERT_FALSE(screen->loadingDialog())
            << "loading ended: " << (rig.errors.empty() ? "" : rig.errors.front());
        EXPECT_FALSE(screen->topMenu());
        EXPECT_FALSE(tutorialShown());
        EXPECT_EQ(sentOf(data::CmdGetAreaList::CMD), 1) << "the map is asked for at once";
        EXPECT_EQ(sentOf(data::CmdGetBanner::CMD), 1);
        EXPECT_EQ(
            std::count_if(channel->sent.begin(), channel->sent.end(),
                          [](const auto& sent) { return sent.commandNo == data::CmdGetPlayerInfo::CMD; }),
            playerInfos);

        answerAreaList();
        ASSERT_TRUE(screen->areaMap());
        // The map is given its size by hand before it is validated, because the selected area and
        // the running zoom are checked right after this first draw.
        screen->areaMap()->setSize(640, 1136);
        screen->areaMap()->validate();
        EXPECT_EQ(screen->areaMap()->selectedArea(), 3) << "zoomed into the jump's area at its first draw";
        EXPECT_TRUE(screen->areaMap()->zoomRunning());
        stage->removeChildren(true);
        // The juggler and the socket serve both rounds. A zoom still running gets its full time
        // here, and the sent list is emptied so that the next round again counts one area list and
        // one banner request.
        juggler.advanceTime(AreaMap::ZOOM_SECONDS);
        stack.ws().sent.clear();
    }
}

} // namespace
} // namespace vesk::quest
