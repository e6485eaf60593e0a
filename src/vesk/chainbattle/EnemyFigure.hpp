#pragma once
// What the three enemy views share: the enemy's project and badge, the attack counter ("AttackCount"
// 120 units left of the figure) and poses from a table of the view's own, with an optional
// mirrored attack effect and a walk-in or a slide-in from the left.

#include "vesk/chainbattle/IEnemy.hpp"
#include "vesk/chainbattle/util/FigurePlayer.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class MovieClip;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class ChainBattleEnemyBean;
class ChainBattleSspjProjectsBean;

class EnemyFigure : public IEnemy {
public:
    using Bundle = std::shared_ptr<const engine::TimelineBundle>;

    static constexpr double ENTER_FROM = -400;
    static constexpr double ENTER_SECONDS = 2;

    // How one kind of enemy is drawn.
    struct Look {
        std::string animation;
        float badgeX = 0;
        float badgeY = 0;
        double playerX = 0;
        double playerScaleX = 1;
        const PoseTable* poses = nullptr;
        // Stands for "{0}" in the table's labels.
        std::string fill;
        // The attack's effect range, when it has one.
        std::optional<PoseRange> effect;
        // Walks in (else slides in waiting).
        bool walksIn = false;
    };

    EnemyFigure(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                std::shared_ptr<ChainBattleEnemyBean> enemy, const FigureContext& context, Look look);
    ~EnemyFigure() override;

    void start() override;
    // The attack range once, its effect, then the waiting pose. Enemies make no sound of their own.
    void attack() override;
    void damage() override;
    void wait() override;
    void dead() override;
    void stop() override;
    void setAttackCount(std::int32_t count) override;
    [[nodiscard]] std::int32_t attackCount() const override { return _attackCount; }

    [[nodiscard]] const ChainBattleEnemyBean& enemyBean() const { return *_enemyBean; }
    [[nodiscard]] const FigurePlayer& figure() const { return figure_; }
    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& counter() const { return counter_; }
    void dispose() override;

protected:
    void walk();

private:
    std::shared_ptr<ChainBattleEnemyBean> _enemyBean;
    std::shared_ptr<sspjplayer::Project> _effectProject;
    FigureContext context_;
    Look look_;
    std::shared_ptr<engine::MovieClip> counter_;
    FigurePlayer figure_;
    std::int32_t _attackCount = 0;
};

} // namespace vesk::chainbattle
