// One frame of the side-view battle scene after the entrance: six avatars and the enemy looping
// their waiting poses and 10 attack bursts emitting over them. The update (the scheduler, the
// players and the emitters) and the draw submission are timed apart on this thread's CPU clock;
// the figure is their sum against 20% of a 16.7 ms frame (3.3 ms). Allocations per frame are
// counted after a warm-up of drawn frames; the baseline is an empty stage's frame.

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/AvatarBattleScreen.hpp"
#include "vesk/chainbattle/ChainBattleAvatar.hpp"
#include "vesk/chainbattle/EnemyFigure.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/particle/AttackParticleSystem.hpp"

#include "BattleBenchStage.hpp"
#include "support/ChainBattleData.hpp"
#include "support/FakeAssets.hpp"
#include "support/PlainProject.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "ui/FrameTimer.hpp"
#include "vesk/chainbattle/particle/RadialEmitter.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;
using namespace vesk::chainbattle;

constexpr int BURSTS = 10;

// The base class supplies the juggler, renderer and stage, so they outlive every member here.
// `schedule` and `random` stand last but are already built when the constructor body calls
// build().
struct Scene : vesk::bench::BattleBenchStage {
    std::shared_ptr<vesk::testing::FakeFiles> files = std::make_shared<vesk::testing::FakeFiles>();
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(files, nullptr);
    sspjplayer::SspjLoaderManager::ProjectMap loaded;
    std::shared_ptr<AvatarBattleScreen> scene;

    // With `full` false nothing is built and `scene` stays null, which gives the empty baseline.
    // Both variants go through the same 240 warm-up frames.
    explicit Scene(bool full)
    {
        if (full) {
            build();
        }
        warmUp(240, [this] { advance(); });
    }
    // The baseline has no scene, hence the null check. The emitters' schedule is cancelled while
    // the juggler it runs on is still alive.
    ~Scene()
    {
        if (scene) {
            scene->dispose();
        }
        schedule.cancelAll();
    }

    void build()
    {
        // The config has to be queued and loaded before the bursts are created, since they are
        // built from these assets. The path must be the same in both calls.
        files->add("particle/attack_particle_system.xml", chainbattle::testing::RADIAL);
        assets->enqueueWithName(std::string("particle/attack_particle_system.xml"), std::nullopt, nullptr);
        assets->loadQueue({});
        loaded = vesk::testing::loadPlainProjects(juggler, *renderer,
                                                  {{"sspj/scene/avatar_party.ssae", "AVATAR"},
                                                   {"sspj/scene/avatar_effect.ssae", "AVATAR_EFFECT"},
                                                   {"sspj/scene/avatar_hung_a.ssae", "HUNG_A"}});
        auto projects = std::make_shared<ChainBattleSspjProjectsBean>();
        projects->projects["AVATAR_EFFECT"] = loaded["AVATAR_EFFECT"];
        // One loaded avatar project serves all seven keys, so the six avatars share its data and
        // only their players differ.
        for (const std::int32_t key : {1, 2, 3, 4, 5, 6, 100}) {
            projects->avatarProjects[key] = loaded["AVATAR"];
        }
        // Key 2 matches the first argument given to battleEnemy below; change both together.
        projects->enemyProjects[2] = loaded["HUNG_A"];
        const auto data = vesk::testing::battleData();
        auto battle = std::make_shared<ChainBattleBean>();
        battle->partyBean = std::make_shared<ChainBattlePartyBean>(*data->party);
        for (const auto& member : *data->party->characterList) {
            battle->partyBean->addCharacter(std::make_shared<ChainBattleCharacterBean>(*member));
        }
        battle->enemyList.push_back(
            std::make_shared<ChainBattleEnemyBean>(*vesk::testing::battleEnemy(2, 500, std::nullopt)));
        AvatarBattleScreen::Services services;
        services.players = {&juggler, renderer.get()};
        scene = std::make_shared<AvatarBattleScreen>(assets, bundle(), projects, nullptr, battle,
                                                     AttackGauge::create(bundle()), services);
        stage->addChild(scene);
        // The poses are started by hand, as no battle event is raised here to set the figures
        // moving.
        for (const auto& avatar : scene->avatars()) {
            avatar->wait();
        }
        scene->enemy()->setVisible(true);
        scene->enemy()->wait();
        for (int i = 0; i < BURSTS; ++i) {
            // Ids run 1 to 6 and then start again: i = 5 gives 6, i = 6 gives 1. The result of
            // fromId is dereferenced, so the id must be one it knows.
            auto burst = AttackParticleSystem::create(*assets, *bundle(), *ColorSphereType::fromId(i % 6 + 1),
                                                      schedule, random, 10);
            // Steps the bursts diagonally from (120, 480) for i = 0 to (210, 552) for i = 9, so
            // they overlap without coinciding.
            burst->setPosition(120 + 10.0f * static_cast<float>(i), 480 + 8.0f * static_cast<float>(i));
            scene->avatarLayer()->addChild(burst);
            // The cast makes the lookup of play() start at BattleParticleSystem. The bursts must
            // still be emitting after the warm-up, or the measured frames would carry less than
            // the intended load.
            static_cast<BattleParticleSystem&>(*burst).play();
        }
    }

    engine::ScheduleGroup schedule{juggler};
    // A constant in place of random numbers gives the particles the same values in every run.
    utils::GameUtil::RandomSource random = [] { return 0.5; };
};

void run(benchmark::State& state, bool full)
{
    Scene scene(full);
    vesk::bench::timeFrames(
        state, [&] { scene.advance(); }, [&] { scene.draw(); });
}

// Initialising this constant performs the registration before main runs; its value is not read.
[[maybe_unused]] const bool registered = vesk::bench::registerFrameBenchmarks("BM_BattleSceneFrame", run);

} // namespace

BENCHMARK_MAIN();
