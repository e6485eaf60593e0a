#pragma once
// The side view of a chain battle and its rules between two puzzle turns: the party's six avatars
// and the current enemy over the battle background, each enemy's entrance, and the resolution of a
// finished puzzle turn (skill, members' attacks, the enemy's counter and strike, death and drops,
// the next enemy, the win, the defeat and the continue for one Jewel). It hands control back only
// through its events. Every delayed call, tween, burst and step belongs to its schedule group, so
// a disposed scene does nothing more.

#include "vesk/chainbattle/util/FigurePlayer.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/ScheduleGroup.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace vesk::common {
class YesNoDialog;
} // namespace vesk::common

namespace vesk::data {
class Message;
} // namespace vesk::data

namespace vesk::engine {
class PopUpManager;
class Texture;
class TimelineBundle;
class Tween;
} // namespace vesk::engine

namespace vesk::model {
class ICommandChannel;
} // namespace vesk::model

namespace vesk::utils {
class FunctionChain;
class IAssetManager;
} // namespace vesk::utils

namespace vesk::chainbattle {

class AttackGauge;
class ChainBattleAvatar;
class ChainBattleBean;
class ChainBattleEnemyBean;
class ChainBattleSspjProjectsBean;
class EnemyFigure;
class SkillPoint;

class AvatarBattleScreen : public engine::DisplayObjectContainer {
public:
    using Bundle = std::shared_ptr<const engine::TimelineBundle>;

    static constexpr const char* CHAIN_BATTLE_START = "ChainBattleStart";
    static constexpr const char* CHAIN_BATTLE_RESULT_END = "ChainBattleResultEnd";
    static constexpr const char* CHAIN_BATTLE_HP_UPDATE = "ChainBattleHpUpdate";
    static constexpr const char* CHAIN_BATTLE_TREASURE_UPDATE = "ChainBattleTreasureUpdate";
    static constexpr const char* CHAIN_BATTLE_WIN = "ChainBattleWin";
    static constexpr const char* CHAIN_BATTLE_LOSE = "ChainBattleLose";
    static constexpr const char* CONTINUE_QUESTION =
        "ジュエルを使用して\nコンティニューしますか？\n\n必要ジュエル数 {0}";

    static constexpr float STAGE_W = 640;
    static constexpr float STAGE_H = 1136;
    static constexpr float ENEMY_X = 150;
    static constexpr float ENEMY_Y = 500;

    // What the scene takes from its screen: the players' scheduler and renderer, the command
    // channel with the status reload and the profile refresh, the pop-up layer and the battle's
    // random source.
    struct Services {
        sspjplayer::AnimePlayerContext players;
        std::shared_ptr<model::ICommandChannel> channel;
        std::function<void()> reloadUserStatus;
        std::function<void()> profileUpdated;
        engine::PopUpManager* popUps = nullptr;
        utils::GameUtil::RandomSource random = &utils::GameUtil::random;
        // The hub's: the channel over its client, its status reload and profile event, the
        // installed pop-up layer.
        [[nodiscard]] static Services fromHub(sspjplayer::AnimePlayerContext players);
    };

    // Avatar slot i at (x, y); the enemy at (150, 500).
    [[nodiscard]] static engine::Point slotPosition(std::size_t slot);

    // Builds the background, the layers, the six avatars and the hidden view of the current enemy.
    AvatarBattleScreen(std::shared_ptr<utils::IAssetManager> assetManager, Bundle bundle,
                       std::shared_ptr<ChainBattleSspjProjectsBean> projects,
                       std::shared_ptr<engine::Texture> background, std::shared_ptr<ChainBattleBean> battle,
                       std::shared_ptr<AttackGauge> attackGauge, Services services);
    ~AvatarBattleScreen() override;

    // The current enemy's entrance, ending in "ChainBattleStart".
    void start();
    // Resolves a finished puzzle turn.
    void play();
    // Every figure freezes on the first frame of its range.
    void stop();
    void dispose() override;

    [[nodiscard]] const std::vector<std::shared_ptr<ChainBattleAvatar>>& avatars() const
    {
        return _avatarList;
    }
    [[nodiscard]] const std::shared_ptr<EnemyFigure>& enemy() const { return _enemy; }
    [[nodiscard]] const std::shared_ptr<SkillPoint>& skillPoint() const { return _skillPoint; }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& avatarLayer() const
    {
        return _avatarLayer;
    }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& frontLayer() const
    {
        return _frontLayer;
    }

private:
    using Chain = std::shared_ptr<utils::FunctionChain>;

    void initAvatar();
    void initEnemy();
    void entrance(bool first);
    void walkIn(const Chain& chain);
    void enemyEnters(const Chain& chain);
    void skillStep(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy);
    void takeSkill(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy);
    void attacks(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy);
    void memberHit(std::size_t slot, const std::shared_ptr<ChainBattleEnemyBean>& enemy);
    void enemyTurn(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy);
    void enemyStrike(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy);
    void endStrike(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy);
    void decide(const std::shared_ptr<ChainBattleEnemyBean>& enemy);
    void enemyDead();
    void partyDead();
    void showRetryYesNoDialog();
    // Yes sends the continue request, any other answer loses.
    void askToContinue(const std::shared_ptr<common::YesNoDialog>& dialog);
    void continueBattle();
    void onContinueReply(const std::shared_ptr<data::Message>& reply);
    void continued();
    void win();

    // Runs `then` after `seconds` on the scene's group.
    void after(double seconds, std::function<void()> then);
    void runChain(const Chain& chain);
    // A point up to 50 units off the enemy, x and y drawn apart.
    [[nodiscard]] engine::Point nearEnemy();
    // A burst of a colour and level from `from`, moving in 0.3 s to `to` as it grows and shows.
    void burstTo(int colourId, int level, engine::Point from, engine::Point to);
    void tweenGauge(const ChainBattleEnemyBean& enemy);
    void atCentre(const std::shared_ptr<engine::DisplayObject>& widget);
    void leaderVoice(int voiceId);
    void forEachAvatar(void (ChainBattleAvatar::*pose)());
    void dispatch(const char* event);
    // A callback that runs only while the scene lives.
    [[nodiscard]] std::function<void()> guarded(std::function<void()> callback);

    std::shared_ptr<utils::IAssetManager> assets_;
    Bundle bundle_;
    std::shared_ptr<ChainBattleSspjProjectsBean> _sspjProjectsBean;
    std::shared_ptr<ChainBattleBean> _chainBattleBean;
    std::shared_ptr<AttackGauge> _attackGauge;
    Services services_;
    engine::ScheduleGroup schedule_;
    std::shared_ptr<engine::DisplayObjectContainer> _avatarLayer;
    std::shared_ptr<engine::DisplayObjectContainer> _frontLayer;
    std::vector<std::shared_ptr<ChainBattleAvatar>> _avatarList;
    std::shared_ptr<EnemyFigure> _enemy;
    std::shared_ptr<SkillPoint> _skillPoint;
    std::shared_ptr<engine::Tween> gaugeTween_;
    Chain chain_;
    // Gone on dispose: late replies and dialog answers find it expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vesk::chainbattle
