/*
 * Builds the surroundings in which battle figures can be created, drawn and heard in a test. The
 * constructor loads the projects, spreads them over the keys of the projects record and connects
 * the shared sound manager to a recording backend; the destructor undoes the sound part. Tests
 * pass context() and projects to the figures, take their battle records from the static builders
 * and read the played sounds with takeSounds().
 */
#pragma once
// The battle stage with what the side-view scene's figures need: the fixture figure projects in a
// projects record (avatars under 1 to 6 and 100, every enemy id on its kind's project), the
// battle's sounds in a recording sound manager, and battle records from the sample battle data.

#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"
#include "vesk/chainbattle/util/FigurePlayer.hpp"
#include "vesk/common/utils/SoundManager.hpp"

#include "BattleStage.hpp"
#include "support/ChainBattleData.hpp"
#include "support/PlainProject.hpp"
#include "vesk/common/FakeSoundStore.hpp"

#include <filesystem>

namespace vesk::chainbattle::testing {

class SceneStage : public BattleStage {
protected:
    SceneStage()
    {
        const std::string dir = "sspj/scene/";
        auto loaded = vesk::testing::loadPlainProjects(juggler, *gl.renderer,
                                                       {{dir + "avatar_party.ssae", "AVATAR"},
                                                        {dir + "avatar_enemy.ssae", "ENEMY"},
                                                        {dir + "avatar_effect.ssae", "AVATAR_EFFECT"},
                                                        {dir + "avatar_hung_a.ssae", "HUNG_A"},
                                                        {dir + "avatar_hung_b.ssae", "HUNG_B"},
                                                        {dir + "avatar_hung_c.ssae", "HUNG_C"},
                                                        {dir + "avatar_hung_strength.ssae", "HUNG_STRENGTH"},
                                                        {dir + "avatar_hung_boss.ssae", "HUNG_BOSS"}});
        projects.projects["AVATAR_EFFECT"] = loaded["AVATAR_EFFECT"];
        for (const std::int32_t key : {1, 2, 3, 4, 5, 6, 100}) {
            projects.avatarProjects[key] = loaded["AVATAR"];
        }
        const char* families[] = {"HUNG_A", "HUNG_B", "HUNG_C", "HUNG_STRENGTH", "HUNG_BOSS"};
        for (std::int32_t id = 1; id <= 30; ++id) {
            // Six ids in a row share a family: (1 - 1) / 6 to (6 - 1) / 6 give 0 for HUNG_A, 7
            // gives 1 for HUNG_B, and 30 gives 4 for HUNG_BOSS. Going past 30 would read beyond
            // the five names.
            projects.enemyProjects[id] = loaded[families[(id - 1) / 6]];
        }
        projects.enemyProjects[31] = loaded["AVATAR"];
        for (std::int32_t id = 32; id <= 37; ++id) {
            projects.enemyProjects[id] = loaded["ENEMY"];
        }
        // Has to come after the lookups above, since the moved map can no longer be relied on to
        // hold the projects.
        loaded_ = std::move(loaded);

        std::vector<std::string> names;
        for (const auto& file : ChainBattleSoundUtil::soundFiles()) {
            // The stem drops folder and extension, so the fake store knows each sound by its bare
            // name.
            names.push_back(std::filesystem::path(file).stem().string());
        }
        sounds = std::make_shared<common::testing::FakeSoundStore>(names);
        // The sound manager is one instance for the whole process, so assets and settings of an
        // earlier test are cleared before this test's backend and sounds go in.
        soundManager.removeAllAssets();
        soundManager.setSetting(nullptr);
        soundManager.setBackend(audio);
        soundManager.addAssets(sounds);
    }
    // Runs before the fixture's members and the base stage are destroyed, so the scheduler and the
    // renderer can still be used here. Resetting the backend keeps the shared manager from holding
    // this test's recorder.
    ~SceneStage() override
    {
        // Figures left on the stage let go of their players while the scheduler still lives.
        stage->removeChildren(true);
        soundManager.removeAllAssets();
        soundManager.setBackend(nullptr);
    }

    // The context carries addresses of this stage's juggler, renderer and scheduler, so it must
    // not be used after the stage is gone.
    [[nodiscard]] FigureContext context() { return {{&juggler, gl.renderer.get()}, &schedule}; }
    // The names of the sounds played since the last call.
    std::vector<std::string> takeSounds() { return common::testing::takeSoundNames(*audio); }

    // A battle of the sample data's party (hp full) against the given enemies.
    static ChainBattleBean battleOf(const std::vector<std::shared_ptr<data::CmddChainBattleEnemy>>& enemies)
    {
        const auto data = vesk::testing::battleData();
        ChainBattleBean bean;
        bean.partyBean = std::make_shared<ChainBattlePartyBean>(*data->party);
        for (const auto& member : *data->party->characterList) {
            bean.partyBean->addCharacter(std::make_shared<ChainBattleCharacterBean>(*member));
        }
        // The party starts at its maximum whatever hit points the sample record carries.
        bean.partyBean->hp = bean.partyBean->maxHp;
        for (const auto& record : enemies) {
            auto enemy = std::make_shared<ChainBattleEnemyBean>(*record);
            // The drops are converted from the record in a step of their own; enemyBean() below
            // leaves this step out.
            enemy->dropList = ChainBattleDropBean::listOf(record->dropList);
            bean.enemyList.push_back(std::move(enemy));
        }
        return bean;
    }
    static std::shared_ptr<ChainBattleEnemyBean> enemyBean(std::int32_t enemyId, std::int32_t atkInterval = 2)
    {
        auto record = vesk::testing::battleEnemy(enemyId, 500, std::nullopt);
        // The interval is written to the record first, because the bean is built from the record
        // in the next statement.
        record->atkInterval = atkInterval;
        return std::make_shared<ChainBattleEnemyBean>(*record);
    }

    ChainBattleSspjProjectsBean projects;
    common::SoundManager& soundManager = common::SoundManager::instance();
    std::shared_ptr<engine::RecordingBackend> audio = std::make_shared<engine::RecordingBackend>();
    std::shared_ptr<common::testing::FakeSoundStore> sounds;

private:
    // Keeps the loaded map for as long as the fixture lives.
    sspjplayer::SspjLoaderManager::ProjectMap loaded_;
};

} // namespace vesk::chainbattle::testing
