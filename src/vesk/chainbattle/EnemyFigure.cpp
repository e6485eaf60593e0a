/*
 * Draws an enemy from a Look: the constructor sets up the figure, its badge and the attack
 * counter, and each pose method plays one entry of the Look's pose table. Starting slides the
 * figure in, either walking or already waiting, and an attack falls back to the waiting pose
 * through its callback. The pose table is held by plain pointer, so it must outlive the figure.
 */
#include "vesk/chainbattle/EnemyFigure.hpp"

#include "vesk/chainbattle/bean/ChainBattleEnemyBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/FigureParts.hpp"

#include "engine/timeline/BundleConfig.hpp"
#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {
namespace {

constexpr float COUNTER_X = -120;

std::shared_ptr<sspjplayer::Project> enemyProject(const ChainBattleSspjProjectsBean& projects,
                                                  std::int32_t id)
{
    const auto found = projects.enemyProjects.find(id);
    return found == projects.enemyProjects.end() ? nullptr : found->second;
}

std::string enemyBadge(const ChainBattleEnemyBean& enemy)
{
    const auto* colour = enemy.color();
    return colour ? "Chara" + colourWord(*colour) : std::string();
}

} // namespace

// The figure is built from _enemyBean and look_, since the parameters have been moved from by
// then. Both members must therefore stay declared before figure_.
EnemyFigure::EnemyFigure(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                         std::shared_ptr<ChainBattleEnemyBean> enemy, const FigureContext& context, Look look)
    : _enemyBean(std::move(enemy)), _effectProject(effectProjectOf(projects)), context_(context),
      look_(std::move(look)), figure_(*this, enemyProject(projects, _enemyBean->enemyId), context.players,
                                      {look_.animation, look_.playerX, look_.playerScaleX, 2})
{
    addBadge(*this, bundle, enemyBadge(*_enemyBean), look_.badgeX, look_.badgeY);
    counter_ = BattleClips::create(*bundle, "AttackCount");
    counter_->setX(COUNTER_X);
    counter_->stop();
    addChild(counter_);
    setAttackCount(_enemyBean->atkInterval);
}

EnemyFigure::~EnemyFigure() = default;

// A count of 3 looks for the sequence "number3". If the clip has no such sequence the number is
// hidden, but the count is still stored and returned by attackCount.
void EnemyFigure::setAttackCount(std::int32_t count)
{
    _attackCount = count;
    const auto number = counter_->childClip("number_mc");
    if (!number) {
        return;
    }
    const auto sequence = "number" + std::to_string(count);
    const bool known = number->player().def().sequences.contains(sequence);
    number->setVisible(known);
    if (known) {
        number->playSequence(sequence, false);
    }
}

// Must not be called from a constructor: shared_from_this needs the figure to be owned by a
// shared_ptr already.
void EnemyFigure::start()
{
    if (look_.walksIn) {
        walk();
    } else {
        wait();
    }
    slideIn(shared_from_this(), *context_.schedule, ENTER_FROM, ENTER_SECONDS, [this] {
        // Only a walking enemy has to change pose on arrival; the others have been waiting since
        // the slide began.
        if (look_.walksIn) {
            wait();
        }
    });
}

void EnemyFigure::walk()
{
    figure_.play(*look_.poses, Pose::Walk, look_.fill);
}

void EnemyFigure::attack()
{
    figure_.play(*look_.poses, Pose::Attack, look_.fill, [this] { wait(); });
    // The effect runs beside the attack pose and has no part in the return to waiting. Its labels
    // get the same fill as the pose.
    if (look_.effect) {
        addEffect(*this, _effectProject, context_.players, fillLabel(look_.effect->start, look_.fill),
                  fillLabel(look_.effect->end, look_.fill), -1);
    }
}

void EnemyFigure::damage()
{
    // Unlike attack, no callback is passed here, so this call does not itself lead back to the
    // waiting pose.
    figure_.play(*look_.poses, Pose::Damage, look_.fill);
}

void EnemyFigure::wait()
{
    figure_.play(*look_.poses, Pose::Wait, look_.fill);
}

void EnemyFigure::dead()
{
    figure_.play(*look_.poses, Pose::Dead, look_.fill);
}

void EnemyFigure::stop()
{
    figure_.stop();
}

void EnemyFigure::dispose()
{
    // The figure may have no player, so it is checked before being disposed ahead of the
    // container.
    if (figure_.player()) {
        figure_.player()->dispose();
    }
    DisplayObjectContainer::dispose();
}

} // namespace vesk::chainbattle
