// The chain battle's puzzle drawn headless from the sample content as the content builder makes
// it, on a stand-in scene: the full board of the seeded fill, and a chain being drawn with its
// trail under the spheres. The pictures go to the temporary folder to look at; the checks read
// the display tree.

#include "vesk/chainbattle/ChainBattle.hpp"
#include "vesk/chainbattle/ISphere.hpp"
#include "vesk/chainbattle/NormalSphere.hpp"
#include "vesk/chainbattle/TouchCanvas.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/model/data/QuestScore.hpp"

#include "engine/display/TouchPhase.hpp"

#include "BattlePicture.hpp"
#include "support/ChainBattleData.hpp"
#include "support/DisplayTreeDump.hpp"
#include "support/FakeAssets.hpp"
#include "vesk/chainbattle/FakeBattleScene.hpp"
#include "vesk/chainbattle/particle/RadialEmitter.hpp"
#include "vesk/common/FakeSoundStore.hpp"

#include <random>

namespace vesk::content {
namespace {

using namespace chainbattle;
using engine::TouchPhase;
namespace fs = std::filesystem;

// Puts a complete ChainBattle on the stage, with a fake in place of the battle scene. SetUp
// prepares the particle files and sounds, makePuzzle builds and starts the battle, and the test
// then drives it through touches and frames.
class ChainBattlePuzzlePictureTest : public testing::BattlePicture {
protected:
    void SetUp() override
    {
        // Has to run first: it converts the bundle that makePuzzle hands to the battle.
        BattlePicture::SetUp();
        for (const char* name : {"battle_sphere_eff_white01", "battle_sphere_eff_white02"}) {
            // Each file is added to the fake file system before it is queued, and one loadQueue
            // call after the loop loads both. The two names share one configuration.
            files->add(std::string("particle/") + name + ".xml", chainbattle::testing::RADIAL);
            assets->enqueueWithName(std::string("particle/") + name + ".xml", std::nullopt, nullptr);
        }
        assets->loadQueue({});
        std::vector<std::string> names;
        for (const auto& file : ChainBattleSoundUtil::soundFiles()) {
            names.push_back(fs::path(file).stem().string());
        }
        auto& sounds = common::SoundManager::instance();
        sounds.removeAllAssets();
        sounds.setBackend(std::make_shared<engine::RecordingBackend>());
        sounds.setSetting(nullptr);
        store = std::make_shared<common::testing::FakeSoundStore>(names);
        sounds.addAssets(store);
    }
    void TearDown() override
    {
        // The puzzle leaves the stage while the assets, sounds and scheduler it was given still
        // exist.
        stage->removeChildren(true);
        common::SoundManager::instance().removeAllAssets();
        common::SoundManager::instance().setBackend(nullptr);
    }

    // Builds the battle from the sample party and one enemy, adds it to the stage and starts it.
    // Returns it with the clock not yet moved, so the caller has to run frames before the board
    // fills.
    std::shared_ptr<ChainBattle> makePuzzle()
    {
        const auto data = vesk::testing::battleData();
        auto battle = std::make_shared<ChainBattleBean>();
        battle->partyBean = std::make_shared<ChainBattlePartyBean>(*data->party);
        for (const auto& member : *data->party->characterList) {
            battle->partyBean->addCharacter(std::make_shared<ChainBattleCharacterBean>(*member));
        }
        battle->partyBean->hp = 640;
        battle->enemyList.push_back(
            std::make_shared<ChainBattleEnemyBean>(*vesk::testing::battleEnemy(1, 5000, std::nullopt)));
        AvatarBattleScreen::Services services;
        services.players = {&juggler, gl.renderer.get()};
        // Draws from the fixture's seeded engine, so the sequence of numbers repeats on each run.
        // The lambda holds only this, so the puzzle must not use it after the fixture is gone.
        services.random = [this] { return std::uniform_real_distribution<double>(0, 1)(engine); };
        auto puzzle = std::make_shared<ChainBattle>(
            bundle, assets, std::make_shared<ChainBattleSspjProjectsBean>(), battle, score, nullptr, nullptr,
            services, chainbattle::testing::fakeSceneFactory(scene));
        stage->addChild(puzzle);
        puzzle->start();
        // The scene member starts null and is filled through the factory given to the battle, so
        // the event can be raised only after the battle exists.
        scene->raise(AvatarBattleScreen::CHAIN_BATTLE_START);
        return puzzle;
    }
    void snapshot(const std::string& name)
    {
        // Replaces an earlier picture of the same name; nothing is compared with it.
        engine::PngFile::write(fs::temp_directory_path() / (name + ".png"),
                               gl.renderer->snapshotStage(*stage));
    }
    static int count(const std::string& text, const std::string& part)
    {
        int n = 0;
        // The search resumes one character after each hit, so overlapping matches count too: "aa"
        // is found twice in "aaa".
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }

    std::shared_ptr<vesk::testing::FakeFiles> files = std::make_shared<vesk::testing::FakeFiles>();
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(files, nullptr);
    model::QuestScore score{1234, 3, 2, 1, 0};
    std::shared_ptr<chainbattle::testing::FakeScene> scene;
    // A fixed seed keeps the fill the same from run to run. The distribution's results may differ
    // between standard libraries, which is why the test looks for a colour to chain and does not
    // name one.
    std::mt19937 engine{3};
    // The sound manager keeps only a weak hold on its stores.
    std::shared_ptr<common::testing::FakeSoundStore> store;
};

TEST_F(ChainBattlePuzzlePictureTest, TheFullBoardAndAChainWithItsTrailUnderTheSpheres)
{
    const auto puzzle = makePuzzle();
    // The fade-in, the fill and a little settling.
    frames(60 + 30 + 60);
    ASSERT_EQ(puzzle->sphereList().size(), ChainBattle::MAX_SPHERE);
    snapshot("chainbattle-puzzle-full");
    const std::string board = vesk::testing::dumpTree(*puzzle->sphereLayer(), 1);
    EXPECT_EQ(count(board, "Sphere at"), 30) << board;
    // rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(vesk::testing::dumpTree(*puzzle->bgLayer(), 1).rfind("BGLayer at 0,0 size 640x1136", 0), 0U);

    // A chain over the three topmost spheres of the most common colour, held.
    std::map<const ColorSphereType*, std::vector<engine::Point>> byColour;
    // Colours are told apart by the address of their type object. Special spheres fail the cast
    // and are left out, and points keep the order of sphereList.
    for (const auto& sphere : puzzle->sphereList()) {
        if (const auto normal = std::dynamic_pointer_cast<NormalSphere>(sphere)) {
            byColour[&normal->type()].push_back({normal->x(), normal->y()});
        }
    }
    const auto most = std::max_element(byColour.begin(), byColour.end(), [](const auto& a, const auto& b) {
        return a.second.size() < b.second.size();
    });
    // The drag needs three points, so a board without three spheres of one colour stops the test
    // here.
    ASSERT_GE(most->second.size(), 3U);
    const auto& points = most->second;
    // Sphere positions are local to their layer while touches are in stage points, hence the 100
    // added to each y.
    stage->touchAt(1, TouchPhase::Began, {points[0].x, points[0].y + 100});
    for (int step = 1; step <= 40; ++step) {
        const auto& from = points[step <= 20 ? 0 : 1];
        const auto& to = points[step <= 20 ? 1 : 2];
        // Each leg takes 20 steps: step 10 is halfway from the first sphere to the second, step 20
        // lies on the second, step 21 is a twentieth of the way to the third, and step 40 lies on
        // it.
        const float t = static_cast<float>(step <= 20 ? step : step - 20) / 20;
        stage->touchAt(1, TouchPhase::Moved,
                       {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + 100});
    }
    frames(2);
    ASSERT_TRUE(puzzle->isChaining());
    // At least three, since the straight legs may pass over further spheres of the colour.
    EXPECT_GE(puzzle->chainSphereList().size(), 3U);
    snapshot("chainbattle-puzzle-chain");
    const std::string whole = vesk::testing::dumpTree(*puzzle, 1);
    // The layer listed first is drawn first and so lies underneath. A dump without chainLayer
    // fails too, as npos is the largest position.
    EXPECT_LT(whole.find("chainLayer"), whole.find("sphereLayer")) << whole;
    EXPECT_FALSE(puzzle->touchCanvas()->points().empty());
    stage->touchAt(1, TouchPhase::Ended, {points[2].x, points[2].y + 100});
    EXPECT_FALSE(puzzle->isChaining());
}

} // namespace
} // namespace vesk::content
