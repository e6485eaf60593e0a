// The sample bundle's win panel as the win screen draws it after its count-up: rank, exp, gold,
// friend points and boxes on the built atlas, kept as a golden picture.

#include "content/build/BattlePicture.hpp"

#include "vesk/chainbattle/result/ResultWin.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/timeline/KeptTimelineBundle.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/ChainBattleScore.hpp"
#include "vesk/model/data/QuestScore.hpp"
#include "vesk/net/CommandResponseBundle.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/sound/RecordingBackend.hpp"
#include "engine/sound/Sound.hpp"

#include "support/ChainBattleData.hpp"
#include "support/SspjResources.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"
#include "vesk/model/FakeCommandChannel.hpp"

namespace vesk::content::testing {
namespace {

// The fixture lets a test drive the win screen by hand: file loads wait for finishLoads(),
// timeouts go to manual timers and decoding yields a fixed short sound. The stage, juggler,
// renderer, bundle and frames() used here are not declared in this class but come with the picture
// base.
class ResultPanelPictureTest : public BattlePicture {
protected:
    void SetUp() override
    {
        // The base goes first because the juggler and the stage used further down belong to it.
        BattlePicture::SetUp();
        utils::AssetUtil::setDirectories(
            {.storage = res / "storage", .application = res / "app", .packageOverride = res / "pkg"});
        utils::AssetUtil::initNativeResDir();
        // Each sound the screen lists gets a file in the resource directory, so the directories
        // must be set and initialised before this loop. The content is just the text "sound",
        // which is enough because decodeSound in services() ignores the bytes.
        for (const auto& sound : chainbattle::ResultWin::SOUNDS) {
            vesk::testing::writeBytes(fs::path(utils::AssetUtil::resDir()) / sound.file, "sound");
        }
        auto& sound = common::SoundManager::instance();
        // The sound manager is one shared instance, so sounds registered by an earlier test are
        // dropped before this test's backend and juggler go in.
        sound.removeAllAssets();
        sound.setBackend(audio);
        sound.setJuggler(&juggler);
        stage->setColor(0x000000);
    }
    void TearDown() override
    {
        // The screen is still null when a test stops before creating it. Otherwise it leaves the
        // stage first and is disposed after that, while the juggler and the backend are still
        // connected.
        if (screen) {
            screen->removeFromParent();
            screen->dispose();
        }
        auto& sound = common::SoundManager::instance();
        sound.removeAllAssets();
        // The manager outlives the fixture and holds the juggler by plain pointer, so both links
        // are cut here before the fixture's members are destroyed.
        sound.setBackend(nullptr);
        sound.setJuggler(nullptr);
    }
    // Sounds read through the scripted loader; no pictures load here.
    [[nodiscard]] common::AssetServices services()
    {
        common::AssetServices s;
        s.loader = loader;
        s.setTimeout = [this](std::function<void()> callback, double ms) {
            timers.add(std::move(callback), ms);
        };
        // Whatever the bytes are, the result is a sound of four zero samples under the requested
        // name.
        s.decodeSound = [](std::span<const std::uint8_t>, const std::string& name) {
            return std::make_shared<engine::Sound>(name, std::vector<std::int16_t>(4));
        };
        return s;
    }
    // Delivers the loads one by one and steps the timers 1 ms while nothing is pending, until idle.
    void finishLoads()
    {
        // Each turn either delivers one load or advances the clock by 1 ms, so a delivered load
        // can start timers and a timer can start further loads. The bound of 1000 turns ends the
        // loop even if the two keep feeding each other.
        for (int guard = 0; guard < 1000; ++guard) {
            if (loader->deliverOne(errors)) {
                continue;
            }
            if (timers.empty()) {
                return;
            }
            timers.advance(1.0, errors);
        }
    }

    vesk::testing::TempDirectory res{"result-picture"};
    std::shared_ptr<vesk::testing::ScriptedFileLoader> loader =
        std::make_shared<vesk::testing::ScriptedFileLoader>();
    vesk::testing::ManualTimers timers;
    // Collects what goes wrong in loads and timers. The test prints the first entry when the
    // screen has not asked for its responses.
    std::vector<std::string> errors;
    std::shared_ptr<engine::RecordingBackend> audio = std::make_shared<engine::RecordingBackend>();
    // Held by the fixture rather than the test body, so TearDown can dispose of it even after a
    // failed ASSERT.
    std::shared_ptr<chainbattle::ResultWin> screen;
};

std::shared_ptr<data::CmddChainBattleExpTable> entry(int next, int total)
{
    auto row = std::make_shared<data::CmddChainBattleExpTable>();
    row->next = next;
    row->total = total;
    return row;
}

// The numbers force exactly one rank up. Exp goes from 1100 to 1100 + 420 = 1520, which passes the
// 1300 total but stays under 1700, so rank 11 becomes 12. Gold adds up to 53850 and friend points
// to 135.
TEST_F(ResultPanelPictureTest, TheWinPanelAfterItsCountUp)
{
    auto record = std::make_shared<screenparam::HexMapScreenParam>(
        screenparam::HexMapScreenParam::PHASE_RESULT, "run", 1, "q_001_01", "bg", 1, 0, 0,
        vesk::testing::battleData(), std::make_shared<model::QuestScore>(0, 3, 2, 1, 0),
        std::make_shared<model::ChainBattleScore>(), std::make_shared<model::AssistInfo>());
    auto& treasure = *record->battleData->treasure;
    treasure.rankBefore = 11;
    // In each row after the first, total is the previous total plus next: 1000 + 300 = 1300, then
    // 1300 + 400 = 1700. Keep that relation when changing the rows.
    treasure.expTable = {{entry(0, 1000), entry(300, 1300), entry(400, 1700)}};
    treasure.expBefore = 1100;
    treasure.acquiredExp = 420;
    treasure.goldBefore = 52000;
    treasure.acquiredGold = 1850;
    treasure.friendPointBefore = 120;
    treasure.acquiredFriendPoint = 15;
    record->chainBattleParam = std::make_shared<model::ChainBattleParam>();
    record->chainBattleParam->timelineBundle = std::make_shared<common::KeptTimelineBundle>(bundle);

    auto channel = std::make_shared<vesk::model::testing::FakeCommandChannel>();
    std::vector<std::shared_ptr<net::CommandResponseBundle>> bundles;
    chainbattle::AbstractResult::Services services;
    services.channel = channel;
    // Bundles are only stored here, so the test decides when their replies arrive.
    services.collectResponses = [&bundles](std::shared_ptr<net::CommandResponseBundle> b) {
        bundles.push_back(std::move(b));
    };
    services.juggler = &juggler;
    services.renderer = gl.renderer.get();
    auto args = std::make_shared<common::ScreenArgs>();
    // The explicit this-> is needed because the local variable services hides the fixture method
    // of the same name.
    args->assets = std::make_shared<common::LayeredAssets>(nullptr, this->services());
    args->nextScreenParameter = record;
    screen = std::make_shared<chainbattle::ResultWin>(services, [](const auto&, const auto&) {});
    screen->setScreenArgs(args);
    stage->addChild(screen);
    screen->validate();
    // The order matters from here on: the end-quest reply comes first, then the loads and one
    // frame, and only then is the screen expected to have handed over its single bundle.
    channel->reply(std::make_shared<data::CmdEndQuestResp>());
    finishLoads();
    frames(1);
    ASSERT_EQ(bundles.size(), 1U) << (errors.empty() ? "" : errors.front());
    // Each reply is matched by the sequence number at its position in the bundle: player info at
    // index 0, the character list at index 1.
    bundles[0]->receive(50001, bundles[0]->seqNoArray()[0], std::make_shared<data::CmdGetPlayerInfoResp>());
    bundles[0]->receive(80911, bundles[0]->seqNoArray()[1],
                        std::make_shared<data::CmdGetCharacterListResp>());
    // These 90 frames must be enough for the rank to reach 12, yet few enough that the state is
    // still Counting when the picture is taken.
    frames(30 + 10 + 45 + 5);
    ASSERT_EQ(screen->state(), chainbattle::AbstractResult::State::Counting);
    EXPECT_EQ(screen->rank(), 12);
    vesk::testing::expectMatchesGolden(gl.renderer->snapshotStage(*stage), "chainbattle/result_win.png",
                                       "result_win");
}

} // namespace
} // namespace vesk::content::testing
