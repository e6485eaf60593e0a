#pragma once
// The scene stage with a puzzle on it: a fake side-view scene that counts its calls and raises its
// events on command, the particle files in a fake asset layer, a scripted random source, a battle
// of the sample party against chosen enemies, touches in board coordinates, a frame clock of any
// rate, and placed boards (lists of kind and point) for the chain tests.

#include "vesk/chainbattle/ChainBattle.hpp"
#include "vesk/chainbattle/ChainBattleTimer.hpp"
#include "vesk/chainbattle/NormalSphere.hpp"
#include "vesk/chainbattle/SpecialSphere.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/enum/SpecialSphereType.hpp"
#include "vesk/model/data/QuestScore.hpp"

#include "engine/display/TouchPhase.hpp"
#include "engine/physics/PhysicsSpace.hpp"

#include "FakeBattleScene.hpp"
#include "SceneStage.hpp"
#include "particle/RadialEmitter.hpp"
#include "support/FakeAssets.hpp"

#include <deque>
#include <random>

namespace vesk::chainbattle::testing {

// Uniform numbers from a script, then from a seeded engine.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::uint32_t seed = 7) : engine_(seed) {}
    void script(std::initializer_list<double> values) { values_.insert(values_.end(), values); }
    void setConstant(std::optional<double> value) { constant_ = value; }
    double next()
    {
        if (!values_.empty()) {
            const double value = values_.front();
            values_.pop_front();
            return value;
        }
        return constant_ ? *constant_ : std::uniform_real_distribution<double>(0, 1)(engine_);
    }

private:
    std::deque<double> values_;
    std::optional<double> constant_;
    std::mt19937 engine_;
};

class ChainBattleStage : public SceneStage {
protected:
    using Placement = ChainBattle::Placement;

    ChainBattleStage()
    {
        for (const char* name :
             {"attack_particle_system", "battle_sphere_eff_white01", "battle_sphere_eff_white02"}) {
            files->add(std::string("particle/") + name + ".xml", RADIAL);
            assets->enqueueWithName(std::string("particle/") + name + ".xml", std::nullopt, nullptr);
        }
        assets->loadQueue({});
        battle = std::make_shared<ChainBattleBean>(battleOf({}));
        battle->partyBean->timeSphereRatio = 0;
        battle->enemyList.push_back(enemyBean(1));
    }
    ~ChainBattleStage() override
    {
        if (puzzle) {
            puzzle->removeFromParent(true);
        }
    }

    // Builds the puzzle on the fake scene (or the real one) and puts it on the stage.
    void makePuzzle(bool realScene = false)
    {
        AvatarBattleScreen::Services services;
        services.players = {&juggler, gl.renderer.get()};
        services.random = [this] { return random.next(); };
        BattleSceneFactory factory;
        if (!realScene) {
            factory = fakeSceneFactory(scene);
        }
        puzzle = std::make_shared<ChainBattle>(
            bundle(), assets, std::make_shared<ChainBattleSspjProjectsBean>(projects), battle, score,
            [this] {
                ++wins;
                if (onWin) {
                    onWin();
                }
            },
            [this] { ++losses; }, services, factory);
        stage->addChild(puzzle);
    }
    // Starts the battle and plays the scene's entrance and the turn's fade-in.
    void startTurn()
    {
        if (!puzzle) {
            makePuzzle();
        }
        puzzle->start();
        scene->raise(AvatarBattleScreen::CHAIN_BATTLE_START);
        untilRunning();
    }
    // The fade-in of the next turn, at most 3 s.
    void untilRunning()
    {
        for (int frame = 0; frame < 90 && !puzzle->isPlay(); ++frame) {
            frames(1);
        }
        ASSERT_TRUE(puzzle->isPlay());
    }
    // One frame of 1 / fps seconds: the scheduler, then the stage.
    void frameAt(double fps)
    {
        juggler.advanceTime(1.0 / fps);
        stage->advanceTime(1.0 / fps);
    }

    // A touch in board coordinates.
    void touch(engine::TouchPhase phase, engine::Point board, int id = 1)
    {
        stage->touchAt(id, phase, {board.x, board.y + ChainBattle::HEADER_H});
    }
    // A drag through the points: it begins on the first, moves over the rest and, unless held,
    // lifts on the last.
    void drag(const std::vector<engine::Point>& points, bool lift = true, int id = 1)
    {
        touch(engine::TouchPhase::Began, points.front(), id);
        for (std::size_t i = 1; i < points.size(); ++i) {
            touch(engine::TouchPhase::Moved, points[i], id);
        }
        if (lift) {
            touch(engine::TouchPhase::Ended, points.back(), id);
        }
    }
    // The first touch of the turn, on an empty corner of the board.
    void firstTouch()
    {
        touch(engine::TouchPhase::Began, {620, 890});
        touch(engine::TouchPhase::Ended, {620, 890});
    }

    // A row of spheres of one colour, 100 units apart from (x, y) to the right.
    static std::vector<Placement> row(const ColorSphereType& colour, int count, float x, float y)
    {
        std::vector<Placement> placed;
        for (int i = 0; i < count; ++i) {
            placed.push_back({&colour, nullptr, {x + 100.0f * static_cast<float>(i), y}});
        }
        return placed;
    }
    static std::vector<engine::Point> pointsOf(const std::vector<Placement>& placed)
    {
        std::vector<engine::Point> points;
        for (const auto& p : placed) {
            points.push_back(p.at);
        }
        return points;
    }
    static std::vector<Placement> join(std::vector<Placement> a, const std::vector<Placement>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The number of children of the effect layer whose name or type matches.
    template <typename T>
    [[nodiscard]] int effectsOf() const
    {
        int count = 0;
        for (const auto& child : puzzle->effectLayer()->children()) {
            if (std::dynamic_pointer_cast<T>(child) && !child->disposed()) {
                ++count;
            }
        }
        return count;
    }
    [[nodiscard]] std::shared_ptr<ChainBattleEnemyBean> enemy() const
    {
        return battle->getCurrentEnemyBean();
    }
    [[nodiscard]] ChainBattleCharacterBean& member(std::size_t slot) const
    {
        return *battle->partyBean->characterList.at(slot);
    }
    // The sounds played since the last call that are effects ("se_...").
    std::vector<std::string> takeEffects()
    {
        std::vector<std::string> effects;
        for (auto& name : takeSounds()) {
            if (name.rfind("se_", 0) == 0) {
                effects.push_back(std::move(name));
            }
        }
        return effects;
    }

    std::shared_ptr<vesk::testing::FakeFiles> files = std::make_shared<vesk::testing::FakeFiles>();
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(files, nullptr);
    ScriptedRandom random;
    std::shared_ptr<ChainBattleBean> battle;
    model::QuestScore score;
    std::shared_ptr<FakeScene> scene;
    std::shared_ptr<ChainBattle> puzzle;
    int wins = 0;
    // Runs after the count of a win, as the battle screen's hand-over would.
    std::function<void()> onWin;
    int losses = 0;
};

} // namespace vesk::chainbattle::testing
