// The battle screen in the running client on the sample content. With a stand-in puzzle that ends
// when the test says so: the first battle of a quest loads the bundle and both layers into the
// record, a later one loads none and carries what the first left, a won battle hands the record on
// with "close" and a lost one with "lose"; the three refusals write nothing; a battle left by the
// title return leaves nothing loaded or registered. Then the quest road itself: the player departs
// on the forest's first quest, its battle hex opens the real puzzle, three spheres of one colour
// dragged together fell the quest's weak first enemy, the board comes back on its hex and the walk
// reaches the goal, whose win screen closes the run on the devserver with the quest's gold granted
// once, counts up, and after a tap and its pop-ups opens the quest screen.

#include "e2e/road/RoadTest.hpp"

#include "vesk/ChainBattleContainer.hpp"
#include "vesk/OuterFrame.hpp"
#include "vesk/ShellParts.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/result/ResultWin.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/ChainBattleScore.hpp"
#include "vesk/model/data/QuestScore.hpp"
#include "vesk/quest/display/ChainBattleTutorial.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/hexmap/HexMap.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "support/ChainBattleData.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace vesk {
namespace {

using screenparam::HexMapScreenParam;

constexpr std::uint32_t FOREST_AREA = 1;
constexpr std::int64_t ROAD_QUEST = 101;
constexpr std::int64_t ROAD_QUEST_GOLD = 100;
constexpr const char* ONE_PAGE_BOARD = "q_001_01";
const quest::HexPoint ENEMY_HEX{-1, 7};
constexpr const char* SPHERES[] = {"RedSphere",  "BlueSphere",   "YellowSphere",
                                   "PinkSphere", "PurpleSphere", "GreenSphere"};

// A puzzle that only records what it was built from and whether it started.
struct StandInPuzzle {
    ChainBattleContainer::PuzzleArgs args;
    std::shared_ptr<engine::DisplayObjectContainer> view = std::make_shared<engine::DisplayObjectContainer>();
    bool started = false;
};

std::vector<std::string> soundNames()
{
    std::vector<std::string> names;
    for (const auto& file : chainbattle::ChainBattleSoundUtil::soundFiles()) {
        names.push_back(std::filesystem::path(file).stem().string());
    }
    return names;
}

std::size_t soundsRegistered()
{
    std::size_t found = 0;
    for (const auto& name : soundNames()) {
        found += common::SoundManager::instance().hasSound(name) ? 1 : 0;
    }
    return found;
}

std::string labelOf(const std::shared_ptr<utils::IAssetManager>& layer)
{
    const auto* layered = dynamic_cast<const common::LayeredAssets*>(layer.get());
    return layered && layered->debugName ? *layered->debugName : std::string();
}

// The road quest's enemy parties as the sample content gives them, with the quest's party shape.
std::shared_ptr<data::CmddChainBattleData> roadQuestBattle()
{
    std::ifstream in(std::filesystem::path(VESK_SOURCE_DIR) / "content/devserver/game_data.json");
    const auto game = nlohmann::json::parse(in);
    auto battle = testing::battleData();
    battle->enemyPartyList.emplace();
    for (const auto& quest : game.at("quests")) {
        if (quest.at("id") != ROAD_QUEST) {
            continue;
        }
        for (const auto& enemies : quest.at("enemyParties")) {
            auto party = std::make_shared<data::CmddChainBattleEnemyParty>();
            party->enemyList.emplace();
            for (const auto& def : enemies) {
                data::List<data::CmddChainBattleDrop> drops;
                drops.emplace();
                for (const auto& drop : def.at("drops")) {
                    drops->push_back(testing::battleDrop(drop.at("type"), drop.at("value")));
                }
                auto enemy =
                    testing::battleEnemy(def.at("enemyId"), def.at("hp"), drops, def.value("isBoss", false));
                enemy->atk = def.at("atk");
                enemy->atkInterval = def.at("interval");
                party->enemyList->push_back(enemy);
            }
            battle->enemyPartyList->push_back(party);
        }
    }
    return battle;
}

// A sphere of the board as the stage shows it.
struct SphereAt {
    engine::Point centre;
    float radius = 0;
};

std::vector<SphereAt> spheresNamed(const e2e::HeadlessClient& client, const std::string& name)
{
    std::vector<SphereAt> found;
    for (const auto& shown : client.shownObjects(name)) {
        const auto& b = shown.bounds;
        found.push_back({{b.x + b.width / 2, b.y + b.height / 2}, std::min(b.width, b.height) / 2});
    }
    return found;
}

// Points every few units from a through b to c, or none when the way passes over a sphere of
// another colour, which would end the chain.
std::vector<engine::Point> wayThrough(const std::vector<SphereAt>& three, const std::vector<SphereAt>& others)
{
    constexpr float STEP = 12;
    std::vector<engine::Point> points{three[0].centre};
    for (std::size_t leg = 1; leg < three.size(); ++leg) {
        const auto from = three[leg - 1].centre;
        const auto to = three[leg].centre;
        const float length = std::hypot(to.x - from.x, to.y - from.y);
        const int count = std::max(1, static_cast<int>(length / STEP));
        for (int i = 1; i <= count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(count);
            points.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
    }
    for (const auto& point : points) {
        for (const auto& other : others) {
            if (std::hypot(point.x - other.centre.x, point.y - other.centre.y) < other.radius + 4) {
                return {};
            }
        }
    }
    return points;
}

// The shortest clear way over three spheres of one colour, or none.
std::vector<engine::Point> chainOfThree(const e2e::HeadlessClient& client)
{
    std::map<std::string, std::vector<SphereAt>> byColour;
    for (const char* name : SPHERES) {
        byColour[name] = spheresNamed(client, name);
    }
    std::vector<engine::Point> best;
    float bestLength = 0;
    for (const auto& [name, spheres] : byColour) {
        std::vector<SphereAt> others;
        for (const auto& [otherName, otherSpheres] : byColour) {
            if (otherName != name) {
                others.insert(others.end(), otherSpheres.begin(), otherSpheres.end());
            }
        }
        for (std::size_t a = 0; a < spheres.size(); ++a) {
            for (std::size_t b = 0; b < spheres.size(); ++b) {
                for (std::size_t c = 0; c < spheres.size(); ++c) {
                    if (a == b || b == c || a == c) {
                        continue;
                    }
                    auto way = wayThrough({spheres[a], spheres[b], spheres[c]}, others);
                    const auto length = static_cast<float>(way.size());
                    if (!way.empty() && (best.empty() || length < bestLength)) {
                        best = std::move(way);
                        bestLength = length;
                    }
                }
            }
        }
    }
    return best;
}

// The small quest's battle data, its second battle against enemy 33 (the dressed enemy 31 does not
// load from the sample content yet).
std::shared_ptr<data::CmddChainBattleData> twoBattles()
{
    auto battle = testing::battleData();
    (*battle->enemyPartyList)[1]->enemyList->front()->enemyId = 33;
    return battle;
}

class BattleRoadE2ETest : public e2e::RoadTest {
protected:
    BattleRoadE2ETest() : RoadTest("battle_road") {}
    ~BattleRoadE2ETest() override { utils::GameUtil::setRandomSource(nullptr); }

    template <typename Screen>
    [[nodiscard]] static std::shared_ptr<Screen> active(const e2e::HeadlessClient& client)
    {
        return std::dynamic_pointer_cast<Screen>(client.frame()->screenNavigator().activeScreen());
    }
    static void steps(e2e::HeadlessClient& client, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            client.step();
        }
    }
    std::unique_ptr<e2e::HeadlessClient> enterGame()
    {
        auto client = startClient();
        EXPECT_TRUE(reachTitle(*client)) << why(*client);
        EXPECT_EQ(tapIntoTheGame(*client), true) << why(*client);
        return client;
    }
    // "battle" builds the stand-in puzzle; the loader maker may add to the battle's projects.
    void useStandInPuzzle(e2e::HeadlessClient& client,
                          std::function<void(sspjplayer::SspjLoaderManager&)> moreProjects = {})
    {
        const auto context = client.shellContext();
        client.replaceScreen(ChainBattleContainer::SCREEN_NAME, [this, context, moreProjects] {
            auto services = battleServices(context, [base = screenProjectLoader(context), moreProjects] {
                auto loader = base();
                if (moreProjects) {
                    moreProjects(*loader);
                }
                return loader;
            });
            services.makePuzzle = [this](ChainBattleContainer::PuzzleArgs args) {
                auto puzzle = std::make_shared<StandInPuzzle>();
                puzzle->args = std::move(args);
                puzzles.push_back(puzzle);
                return ChainBattleContainer::Puzzle{puzzle->view, [puzzle] { puzzle->started = true; }};
            };
            return std::make_shared<ChainBattleContainer>(std::move(services));
        });
    }
    // A run of the road quest for the signed-up player and its record at the board's battle hex.
    std::shared_ptr<HexMapScreenParam> battleRecord(std::shared_ptr<data::CmddChainBattleData> battle)
    {
        const auto player = onServer([&] { return server().players().find(1); });
        if (!player) {
            ADD_FAILURE() << "no player signed up";
            return nullptr;
        }
        const auto processId = onServer(
            [&] { return server().quests().start(player->id, ROAD_QUEST, FOREST_AREA, *battle, 0); });
        auto record = std::make_shared<HexMapScreenParam>(
            HexMapScreenParam::PHASE_BATTLE, processId, FOREST_AREA, ONE_PAGE_BOARD, "bg_area_01", 1,
            ENEMY_HEX.q, ENEMY_HEX.r, battle, nullptr, nullptr, nullptr);
        record->score = std::make_shared<model::QuestScore>();
        record->hp = battle->party ? battle->party->maxHp : 0;
        return record;
    }
    // The record in the slot and "battle" shown; the stand-in once it has started.
    std::shared_ptr<StandInPuzzle> openBattle(e2e::HeadlessClient& client,
                                              const std::shared_ptr<HexMapScreenParam>& record)
    {
        const auto before = puzzles.size();
        awayFromBattle(client);
        client.frame()->screenArgs()->nextScreenParameter = record;
        client.frame()->screenNavigator().showScreen(ChainBattleContainer::SCREEN_NAME);
        EXPECT_TRUE(client.waitUntil([&] { return puzzles.size() > before && puzzles.back()->started; }))
            << why(client) << " puzzles " << puzzles.size() << " started "
            << (puzzles.empty() ? -1 : int(puzzles.back()->started)) << " screen "
            << client.frame()->screenNavigator().activeScreenId();
        return puzzles.size() > before ? puzzles.back() : nullptr;
    }
    // The error that opening "battle" on the record (or another hand-over) raises: from the call or
    // from a later frame.
    static std::string battleError(e2e::HeadlessClient& client, std::any parameter)
    {
        const auto before = client.errors().size();
        awayFromBattle(client);
        client.frame()->screenArgs()->nextScreenParameter = std::move(parameter);
        try {
            client.frame()->screenNavigator().showScreen(ChainBattleContainer::SCREEN_NAME);
            EXPECT_TRUE(client.waitUntil([&] { return client.errors().size() > before; })) << why(client);
        } catch (const std::exception& error) {
            return error.what();
        }
        return client.errors().size() > before ? client.errors()[before] : std::string();
    }
    // The navigator builds no new screen for the id it shows already.
    static void awayFromBattle(e2e::HeadlessClient& client)
    {
        if (client.frame()->screenNavigator().activeScreenId() == ChainBattleContainer::SCREEN_NAME) {
            EXPECT_TRUE(show(client, "home")) << why(client);
        }
    }
    // Shows the screen and waits until it has settled.
    static bool show(e2e::HeadlessClient& client, const std::string& id)
    {
        client.frame()->screenNavigator().showScreen(id);
        return client.waitUntil([&] { return client.settledScreenId() == id; });
    }

    std::vector<std::shared_ptr<StandInPuzzle>> puzzles;
};

TEST_F(BattleRoadE2ETest, TheFirstBattleLoadsTheQuestResourcesALaterOneReusesThemAndEachEndHandsTheRecordOn)
{
    const auto client = enterGame();
    useStandInPuzzle(*client);
    const auto record = battleRecord(twoBattles());
    ASSERT_TRUE(record);
    record->hp = 900;

    // The first battle loads the bundle, the background layer and the 99 sounds into the record.
    auto first = openBattle(*client, record);
    ASSERT_TRUE(first) << why(*client);
    const auto screen = active<ChainBattleContainer>(*client);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->resourcesLoaded(), 3);
    auto kept = record->chainBattleParam;
    ASSERT_TRUE(kept && kept->timelineBundle && kept->assetManager && kept->soundAssets);
    EXPECT_EQ(labelOf(kept->assetManager), ChainBattleContainer::BG_LAYER);
    EXPECT_EQ(labelOf(kept->soundAssets), ChainBattleContainer::SOUND_LAYER);
    EXPECT_EQ(first->args.assetManager, kept->assetManager);
    EXPECT_TRUE(first->args.bundle);
    EXPECT_TRUE(kept->assetManager->getTexture("bg_battle_001"));
    EXPECT_EQ(first->args.battle->bgImage, "bg_battle_001");
    EXPECT_EQ(soundsRegistered(), 99U);
    EXPECT_EQ(std::tuple(first->args.battle->skillPoint, first->args.battle->partyBean->hp),
              std::tuple(0, 900));
    EXPECT_TRUE(first->args.battle->battleScore->enemyMap.empty());
    const auto& projects = *first->args.projects;
    EXPECT_TRUE(projects.projects.at(common::Projects::AVATAR_EFFECT().id));
    EXPECT_TRUE(projects.projects.at(common::Projects::POPUP().id));
    EXPECT_TRUE(projects.enemyProjects.at(1) && projects.enemyProjects.at(32));
    std::vector<int> avatarKeys;
    for (const auto& [key, project] : projects.avatarProjects) {
        avatarKeys.push_back(key);
    }
    EXPECT_EQ(avatarKeys, (std::vector<int>{1, 2, 3, 4, 5, 100})) << "the assist's avatar under 100";
    EXPECT_EQ(record->battleData->enemyPartyList->size(), 1U);

    // Won: the record goes on with "close" at phase 1, with the party's hp, the skill points and the score.
    first->args.battle->skillPoint = 2;
    first->args.battle->partyBean->hp = 321;
    first->args.battle->battleScore->countDefeat(1);
    first->args.win();
    EXPECT_EQ(client->frame()->screenNavigator().activeScreenId(), quest::HexMap::SCREEN_NAME);
    EXPECT_EQ(client->frame()->screenArgs()->parameterAs<HexMapScreenParam>(), record);
    EXPECT_EQ(std::tuple(record->phase, record->hp, kept->skillPoint),
              std::tuple(HexMapScreenParam::PHASE_BATTLE, 321, 2));
    EXPECT_EQ(record->battleScore, first->args.battle->battleScore);
    EXPECT_EQ(record->chainBattleParam, kept);
    // Left before the board takes the resources over, so that the record keeps them.
    client->frame()->screenNavigator().showScreen("home");
    EXPECT_TRUE(screen->disposed());
    EXPECT_EQ(soundsRegistered(), 0U) << "the left battle's sound layer is no longer registered";

    // A second battle loads none of the three, registers the kept sounds again and carries the rest.
    auto second = openBattle(*client, record);
    ASSERT_TRUE(second) << why(*client);
    EXPECT_EQ(active<ChainBattleContainer>(*client)->resourcesLoaded(), 0);
    EXPECT_EQ(soundsRegistered(), 99U);
    EXPECT_EQ(second->args.assetManager, kept->assetManager);
    EXPECT_EQ(second->args.bundle, first->args.bundle);
    EXPECT_EQ(std::tuple(second->args.battle->skillPoint, second->args.battle->partyBean->hp),
              std::tuple(2, 321));
    EXPECT_EQ(second->args.battle->battleScore, record->battleScore);
    EXPECT_EQ(second->args.battle->enemyList.front()->enemyId, 33) << "the second party";

    // Lost: "lose" with the hp and the score written, the skill points not, the resources kept.
    second->args.battle->skillPoint = 3;
    second->args.battle->partyBean->hp = 0;
    second->args.lose();
    ASSERT_TRUE(client->waitUntil([&] { return client->settledScreenId() == "lose"; })) << why(*client);
    EXPECT_EQ(std::tuple(record->hp, kept->skillPoint), std::tuple(0, 2));
    EXPECT_EQ(record->chainBattleParam, kept);
    EXPECT_TRUE(kept->timelineBundle && kept->assetManager && kept->soundAssets)
        << "the lose screen's to release";

    // A third battle on two parties: the error, nothing written, no screen change.
    record->hp = 55;
    EXPECT_EQ(battleError(*client, record), std::string("No enemyParty data, map: ") + ONE_PAGE_BOARD);
    EXPECT_EQ(
        std::tuple(record->hp, kept->skillPoint, record->battleScore == second->args.battle->battleScore),
        std::tuple(55, 2, true));
    EXPECT_EQ(puzzles.size(), 2U) << "no puzzle was built";

    // The record's end releases what it kept, and takes the sounds off.
    const std::weak_ptr<utils::IAssetManager> background = kept->assetManager;
    const std::weak_ptr<utils::IAssetManager> sounds = kept->soundAssets;
    ASSERT_TRUE(show(*client, "home")) << why(*client);
    EXPECT_EQ(soundsRegistered(), 0U);
    first.reset();
    second.reset();
    puzzles.clear();
    kept.reset();
    record->chainBattleParam.reset();
    EXPECT_TRUE(background.expired() && sounds.expired());
}

TEST_F(BattleRoadE2ETest, RefusedOrLeftByAnotherRoadABattleWritesNothingAndItsRecordReleasesWhatLoaded)
{
    const auto client = enterGame();
    // Its projects fail: one of them is not in the resources.
    bool failing = true;
    useStandInPuzzle(*client, [&failing](sspjplayer::SspjLoaderManager& loader) {
        if (failing) {
            loader.addUrl("all/missing/missing.ssae", "MISSING");
        }
    });
    EXPECT_EQ(battleError(*client, std::make_shared<screenparam::ScreenJumpParam>("urn:quest:area:1")),
              "Not a HexMapScreenParam object");

    auto record = battleRecord(testing::battleData());
    ASSERT_TRUE(record);
    record->hp = 700;
    const auto error = battleError(*client, record);
    EXPECT_EQ(error.rfind(std::string(".sspjロード失敗: map: ") + ONE_PAGE_BOARD + ", ", 0), 0U) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_TRUE(puzzles.empty());
    EXPECT_EQ(std::tuple(record->hp, record->battleScore == nullptr, record->chainBattleParam->skillPoint),
              std::tuple(700, true, 0))
        << "nothing is written back";
    auto kept = record->chainBattleParam;
    ASSERT_TRUE(kept->timelineBundle && kept->assetManager && kept->soundAssets)
        << "what loaded is the record's";
    std::weak_ptr<utils::IAssetManager> background = kept->assetManager;
    std::weak_ptr<utils::IAssetManager> sounds = kept->soundAssets;
    ASSERT_TRUE(show(*client, "home")) << why(*client);
    kept.reset();
    record.reset();
    EXPECT_TRUE(background.expired() && sounds.expired()) << "released with the record";
    EXPECT_EQ(soundsRegistered(), 0U);

    // Left while it loads, the battle takes the loading layer with it.
    client->frame()->screenArgs()->nextScreenParameter = battleRecord(testing::battleData());
    client->frame()->screenNavigator().showScreen(ChainBattleContainer::SCREEN_NAME);
    ASSERT_TRUE(client->waitUntil([] {
        return loading::LoadingLayer::shared() && loading::LoadingLayer::shared()->visible();
    })) << why(*client);
    ASSERT_TRUE(show(*client, "home")) << why(*client);
    EXPECT_FALSE(loading::LoadingLayer::shared()->visible());
    EXPECT_FALSE(loading::LoadingLayer::shared()->parent());
    steps(*client, 30);
    EXPECT_TRUE(puzzles.empty()) << "its loads reach nothing";

    // A battle that plays is left by the return to the title: nothing stays loaded or registered.
    failing = false;
    const auto errorsBefore = client->errors().size();
    // Its background's name leaves the background folder: no picture, though the file it names exists.
    auto leaving = testing::battleData();
    leaving->bgImage = "../background/bg_battle_001";
    auto playing = openBattle(*client, battleRecord(leaving));
    ASSERT_TRUE(playing) << why(*client);
    EXPECT_FALSE(playing->args.assetManager->getTexture("../background/bg_battle_001"));
    background = playing->args.assetManager;
    EXPECT_EQ(soundsRegistered(), 99U);
    playing.reset();
    puzzles.clear();
    client->frame()->returnToTitle();
    ASSERT_TRUE(client->waitUntil([&] { return client->boot() != nullptr; })) << why(*client);
    steps(*client, 10);
    EXPECT_TRUE(background.expired()) << "the record went with the screen and released its layers";
    EXPECT_EQ(soundsRegistered(), 0U);
    EXPECT_EQ(client->errors().size(), errorsBefore) << why(*client);
}

TEST_F(BattleRoadE2ETest, TheQuestRoadsBattlePlaysThePuzzleAChainFellsTheWeakEnemyAndTheWalkGoesOnToTheGoal)
{
    seedAssistPlayer();
    const auto client = enterGame();
    std::mt19937 seeded(44);
    utils::GameUtil::setRandomSource(
        [&seeded] { return std::uniform_real_distribution<double>(0, 1)(seeded); });
    const auto quest = roadQuestBattle();
    ASSERT_EQ(quest->enemyPartyList->size(), 1U) << "one battle hex on the road quest's board";
    const auto weak = quest->enemyPartyList->front()->enemyList->front();

    // The quest road: from the footer through the departure wizard to the forest's first quest's board.
    ASSERT_TRUE(walkToTheBoard(*client)) << why(*client);

    // Tapping on: the walk, the battle tutorial paged through, the battle screen with its puzzle.
    int frames = 0;
    ASSERT_TRUE(client->waitUntil([&] {
        const auto screen = active<ChainBattleContainer>(*client);
        if (screen && screen->puzzle()) {
            return true;
        }
        if (++frames % 20 != 0) {
            return false;
        }
        for (const auto& child : client->popUps().root()->children()) {
            if (const auto tutorial = std::dynamic_pointer_cast<quest::ChainBattleTutorial>(child)) {
                if (tutorial->nextButton()) {
                    client->tapOn(*tutorial->nextButton());
                }
                return false;
            }
        }
        client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
        return false;
    })) << why(*client);
    const auto screen = active<ChainBattleContainer>(*client);
    const auto processId = screen->record()->processId;
    const auto state = screen->battle();
    ASSERT_EQ(state->enemyList.size(), 1U);
    EXPECT_EQ(std::pair(state->enemyList.front()->enemyId, state->enemyList.front()->maxHp),
              std::pair(weak->enemyId, weak->maxHp))
        << "the devserver's battle data of the road quest";
    EXPECT_EQ(state->partyBean->characterList.size(), 6U);

    // The entrance prompt is tapped, then three spheres of one colour are dragged together until
    // the weak enemy falls; the battle closes back to the board.
    bool pictured = false;
    frames = 0;
    ASSERT_TRUE(client->waitUntil([&] {
        if (client->settledScreenId() == quest::HexMap::SCREEN_NAME) {
            return true;
        }
        if (++frames % 30 != 0 || screen->disposed() || state->enemyList.front()->hp <= 0) {
            return false;
        }
        const auto way = chainOfThree(*client);
        if (way.empty()) {
            client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
            return false;
        }
        client->drag(way);
        if (!pictured) {
            steps(*client, static_cast<int>(way.size()) - 1);
            client->saveSnapshot(shot("mid_chain"));
            pictured = true;
        }
        return false;
    })) << why(*client);
    EXPECT_TRUE(pictured);
    EXPECT_LE(state->enemyList.front()->hp, 0);

    // The board resumes on the battle hex and the walk ends at the goal's result stand-in.
    ASSERT_TRUE(client->waitUntil([&] {
        const auto board = active<quest::HexMap>(*client);
        return board && board->walker() && board->walker()->visible() && board->wait4Touch();
    })) << why(*client);
    const auto board = active<quest::HexMap>(*client);
    EXPECT_EQ(board->currentHex(), ENEMY_HEX);
    EXPECT_TRUE(board->chainBattleResource()) << "the battle's resources came back with the record";
    client->saveSnapshot(shot("back_on_the_board"));
    const auto run = onServer([&] { return server().quests().find(processId); });
    ASSERT_TRUE(run && run->battleData && run->battleData->treasure) << processId;
    const auto goldAtGoal = onServer([&] { return server().players().find(run->playerId)->golds; });
    frames = 0;
    ASSERT_TRUE(client->waitUntil([&] {
        if (active<chainbattle::ResultWin>(*client)) {
            return true;
        }
        if (++frames % 20 == 0) {
            client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
        }
        return false;
    })) << why(*client);

    // The win screen reports the run with the defeated enemy; the devserver closes it and grants
    // the quest's gold once, and the count-up ends at the totals.
    const auto win = active<chainbattle::ResultWin>(*client);
    ASSERT_TRUE(client->waitUntil([&] {
        return win->state() == chainbattle::AbstractResult::State::Counting &&
               win->counter(chainbattle::AbstractResult::Counter::Gold) == 0;
    })) << why(*client);
    ASSERT_TRUE(win->endReply()) << "the devserver accepted the end of the run";
    const auto closed = onServer([&] { return server().quests().find(run->processId); });
    ASSERT_TRUE(closed);
    EXPECT_EQ(std::tuple(closed->open, closed->questStatus), std::tuple(false, std::int64_t{1}));
    EXPECT_EQ(onServer([&] { return server().players().find(run->playerId)->golds; }),
              goldAtGoal + ROAD_QUEST_GOLD);
    const auto& treasure = *run->battleData->treasure;
    EXPECT_EQ(win->counter(chainbattle::AbstractResult::Counter::TotalGold),
              treasure.goldBefore + ROAD_QUEST_GOLD);
    client->saveSnapshot(shot("win_panel"));

    // A tap on the panel, then each pop-up answered, until the quest screen opens.
    frames = 0;
    ASSERT_TRUE(client->waitUntil([&] {
        if (client->settledScreenId() == quest::Quest::SCREEN_NAME) {
            return true;
        }
        if (++frames % 20 != 0) {
            return false;
        }
        const auto& shown = client->popUps().root()->children();
        if (shown.empty()) {
            client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
        } else if (std::dynamic_pointer_cast<common::YesNoDialog>(shown.back())) {
            (void)client->tapObject("popup_yes_btn");
        } else if (!client->tapObject("popup_ok_btn")) {
            client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
        }
        return false;
    })) << why(*client);
    EXPECT_EQ(onServer([&] { return server().players().find(run->playerId)->golds; }),
              goldAtGoal + ROAD_QUEST_GOLD)
        << "the gold is granted once";
    std::size_t ends = 0;
    for (const auto& connection : onServer([&] { return server().game().requestLog(); })) {
        ends += static_cast<std::size_t>(std::ranges::count(connection.commands, 80310));
    }
    EXPECT_EQ(ends, 1U) << "the end of the run is sent once";
    EXPECT_FALSE(client->networkErrorShown()) << why(*client);
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

} // namespace
} // namespace vesk
