// The puzzle's touches: one touch at a time turned into chains, taps on special spheres and fever
// clears, and the damage and feedback of each clear.

#include "vesk/chainbattle/ChainBattle.hpp"

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/ChainBattleTimer.hpp"
#include "vesk/chainbattle/ComboPoint.hpp"
#include "vesk/chainbattle/CutInCombo.hpp"
#include "vesk/chainbattle/DamageCalc.hpp"
#include "vesk/chainbattle/NormalCombo.hpp"
#include "vesk/chainbattle/NormalSphere.hpp"
#include "vesk/chainbattle/SpecialSphere.hpp"
#include "vesk/chainbattle/SphereLookup.hpp"
#include "vesk/chainbattle/TouchCanvas.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/particle/AttackGaugeParticleSystem.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"

#include "engine/display/Touch.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/display/Transitions.hpp"
#include "engine/display/Tween.hpp"

#include <algorithm>
#include <limits>

namespace vesk::chainbattle {
namespace {

// A chain of two is let go without damage or a combo.
constexpr std::size_t MIN_CHAIN = 3;
constexpr double DAMAGE_POINT_DELAY = 1;
constexpr double GAUGE_SECONDS = 0.3;
constexpr double SPARK_WAIT = 0.3;
constexpr double BURST_SECONDS = 0.5;
constexpr double BURST_LINGER = 1;
// The sparks reach the attack gauge at y 986 of the effect layer, inside the footer; the board's
// width 0 to 640 maps onto 120 to 520 along the gauge.
constexpr float GAUGE_Y = 986;
constexpr float GAUGE_LEFT = 120;
constexpr float GAUGE_SPAN = 400;
enum Se { CHAIN_START = 11, CHAIN_JOIN = 12, CHAIN_CLEAR = 13, MEMBER_DAMAGE = 25 };

// The board's middle maps onto itself, 320 to 320, and the rest is drawn towards it: 160 gives
// 220.
float gaugeX(float x)
{
    return x / ChainBattle::STAGE_W * GAUGE_SPAN + GAUGE_LEFT;
}

// Exact matches, not thresholds: combo 4 or 11 gets the ordinary pop-up.
bool cutsIn(std::int32_t combo)
{
    return combo == 3 || combo == 6 || combo == 10;
}

} // namespace

// Handles at most one touch per event. Without a chain only a Began touch can start something;
// with one, the chain's own touch goes to chainMoves() in whatever phase it is.
void ChainBattle::onTouch(const engine::TouchEvent& event)
{
    if (!_isPlay) {
        _touchCanvas->clear();
        return;
    }
    const engine::Touch* touch = takeTouch(event);
    if (!touch) {
        return;
    }
    const auto keep = shared_from_this();
    _touchCanvas->setTouch(*touch);
    const engine::Point point = touch->location(*_sphereLayer);
    if (!_isChaining) {
        if (touch->phase() == engine::TouchPhase::Began) {
            touchBegins(*touch, point);
        } else {
            // A finger still down after a fever clear or a special sphere's tap ends up here, so
            // it draws no line.
            _touchCanvas->clear();
        }
        return;
    }
    chainMoves(*touch, point);
}

const engine::Touch* ChainBattle::takeTouch(const engine::TouchEvent& event) const
{
    // While a chain is drawn only its own touch counts; otherwise the touch that changed.
    for (const auto& touch : event.touches()) {
        // The chain's own touch needs no hit test, so lifting the finger outside the battle still
        // ends the chain.
        if (_isChaining ? touch->id() == chainTouchId_
                        : touch->phase() != engine::TouchPhase::Stationary && touch->isTouching(*this)) {
            return touch.get();
        }
    }
    return nullptr;
}

void ChainBattle::touchBegins(const engine::Touch& touch, engine::Point point)
{
    // This comes before the sphere lookup, so a touch on an empty part of the board counts as the
    // first touch too.
    if (!_isTouchStart) {
        firstTouch();
    }
    const auto sphere = SphereLookup::topmost(*_sphereLayer, point);
    if (!sphere || !sphere->enabled()) {
        return;
    }
    if (const auto special = std::dynamic_pointer_cast<SpecialSphere>(sphere)) {
        tapSpecialSphere(special);
        return;
    }
    // The cast is unchecked: whatever the lookup returns that is not a SpecialSphere must be a
    // NormalSphere. A further kind of sphere needs its own branch above.
    const auto normal = std::static_pointer_cast<NormalSphere>(sphere);
    ChainBattleSoundUtil::playSE(CHAIN_START);
    // In fever a single touch does the whole clear, and returning before _isChaining is set keeps
    // a drag from starting a chain.
    if (_isFever) {
        feverTouch(normal);
        return;
    }
    _isChaining = true;
    chainTouchId_ = touch.id();
    // Colours are compared by address in this code, so type() has to refer to the one shared
    // object of a colour, not to a copy.
    _chainColor = &normal->type();
    normal->chainEffect();
    _chain_sphere_list.push_back(normal);
}

// Moving over a sphere of the chain's colour adds it, a sphere of another colour ends the chain,
// and empty space or a disabled sphere changes nothing.
void ChainBattle::chainMoves(const engine::Touch& touch, engine::Point point)
{
    bool ends = false;
    if (touch.phase() == engine::TouchPhase::Moved) {
        const auto sphere = SphereLookup::topmostNormal(*_sphereLayer, point);
        if (sphere && sphere->enabled()) {
            if (&sphere->type() == _chainColor) {
                chainSphere(sphere);
            } else {
                ends = true;
            }
        }
        // The length is tested after the join, so a sphere reached by the move that makes the line
        // too long still counts.
        ends = ends || _touchCanvas->isOverlong();
    } else if (touch.phase() == engine::TouchPhase::Ended) {
        ends = true;
    }
    if (ends) {
        chainEnd();
    }
}

void ChainBattle::chainSphere(const std::shared_ptr<NormalSphere>& sphere)
{
    ChainBattleSoundUtil::playSE(CHAIN_JOIN);
    sphere->chainEffect();
    _chain_sphere_list.push_back(sphere);
}

void ChainBattle::chainEnd()
{
    // The chain state is reset before anything is scored, because popUp() may stop the board for a
    // cut-in and must not leave a chain open.
    _isChaining = false;
    chainTouchId_ = -1;
    _touchCanvas->clear();
    const auto chained = std::move(_chain_sphere_list);
    _chain_sphere_list.clear();
    if (chained.empty() || !_chainColor) {
        return;
    }
    const ColorSphereType& colour = *_chainColor;
    // Too short a chain only gets its spheres' normal look back; the combo counter stays as it
    // was.
    if (chained.size() < MIN_CHAIN) {
        for (const auto& sphere : chained) {
            sphere->normalEffect();
        }
        return;
    }
    ChainBattleSoundUtil::playSE(CHAIN_CLEAR);
    const auto n = static_cast<std::int32_t>(chained.size());
    const std::int32_t combo = _comboCounter.increment(colour);
    // The sphere joined last decides where the pop-up appears and, through its x, where the damage
    // number appears.
    const auto& last = chained.back();
    // Damage and sparks come before clearSpheres(), since each spark starts from the position of a
    // sphere still on the board.
    popComboEffect(colour, n, combo, last->x(), last->y(), chained);
    clearSpheres(chained);
    battle_->battleScore->recordChain(colour.id(), n, _comboCounter.getCount(colour));
}

void ChainBattle::feverTouch(const std::shared_ptr<NormalSphere>& sphere)
{
    const ColorSphereType& colour = sphere->type();
    std::vector<std::shared_ptr<NormalSphere>> cleared;
    // Every enabled sphere of the touched colour goes, wherever it lies. MIN_CHAIN does not apply,
    // so a lone sphere clears as well.
    for (const auto& normal : enabledNormals()) {
        if (&normal->type() == &colour) {
            cleared.push_back(normal);
        }
    }
    const auto k = static_cast<std::int32_t>(cleared.size());
    // The count is raised before popComboEffect(), because memberHits() reads it for the damage
    // and this clear is meant to be included.
    _feverChainCounter.add(colour, k);
    popComboEffect(colour, k, _comboCounter.increment(colour), sphere->x(), sphere->y(), cleared);
    clearSpheres(cleared);
}

void ChainBattle::clearSpheres(const std::vector<std::shared_ptr<NormalSphere>>& spheres)
{
    // The last sphere goes first. Both callers pass a local list, so removeSphere() can change the
    // board's own containers during the loop.
    for (auto it = spheres.rbegin(); it != spheres.rend(); ++it) {
        (*it)->comboEffect();
        removeSphere(*it);
    }
}

void ChainBattle::popComboEffect(const ColorSphereType& colour, std::int32_t chainNum, std::int32_t comboNum,
                                 float x, float y, const std::vector<std::shared_ptr<NormalSphere>>& spheres)
{
    // Each member of the colour hits separately with the same chain and combo. Without a current
    // enemy there is no damage, but the pop-up still shows.
    const auto enemy = battle_->getCurrentEnemyBean();
    for (const auto& member : battle_->partyBean->characterList) {
        if (enemy && member->color() == &colour) {
            memberHits(*member, *enemy, chainNum, comboNum, x, spheres);
        }
    }
    popUp(colour, comboNum, x, y);
}

void ChainBattle::memberHits(ChainBattleCharacterBean& member, ChainBattleEnemyBean& enemy,
                             std::int32_t chainNum, std::int32_t comboNum, float x,
                             const std::vector<std::shared_ptr<NormalSphere>>& spheres)
{
    const ColorSphereType& colour = *member.color();
    const std::int32_t damage = DamageCalc::getDamage(member.atk, chainNum, comboNum, enemy.getRegist(colour),
                                                      _feverChainCounter.getCount(colour), 0);
    // The sum is made in 64 bits and then clamped, so a huge turn stops at the 32-bit maximum
    // instead of wrapping: 2147483000 + 1000 is stored as 2147483647.
    const std::int64_t turnDamage = static_cast<std::int64_t>(member.currentTurnDamage) + damage;
    member.currentTurnDamage = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(turnDamage, 0, std::numeric_limits<std::int32_t>::max()));
    // Only the hit points still left are taken. With hp 300 and damage 450, point is 300, hp
    // becomes 0 and attackPoint rises by 300, while currentTurnDamage above has grown by the full
    // 450.
    const std::int32_t point = std::max(0, std::min(enemy.hp, damage));
    enemy.hp -= point;
    enemy.attackPoint += point;
    // One spark per sphere and per member: two members of the colour on a chain of five send ten.
    for (const auto& sphere : spheres) {
        playAttackGaugeParticle(sphere->x(), sphere->y());
    }
    ChainBattleSoundUtil::playSE(MEMBER_DAMAGE);
    showDamagePoint(colour, point, x, enemy.hp, enemy.attackPoint);
    // The timer ends as soon as the bean's hp reaches 0; the gauge shows the loss only after
    // DAMAGE_POINT_DELAY.
    if (enemy.hp <= 0) {
        _chainBattleTimer->end();
    }
}

void ChainBattle::showDamagePoint(const ColorSphereType& colour, std::int32_t point, float x, std::int32_t hp,
                                  std::int32_t attackPoint)
{
    // hp and attackPoint are copied, so the gauge moves to the state after this hit even if others
    // land during the delay. colour is held by reference and must outlive the delay.
    after(DAMAGE_POINT_DELAY, [this, &colour, point, x, hp, attackPoint] {
        addEffect(ComboPoint::create(bundle_, colour, point), {gaugeX(x), CANVAS_H});
        // A gauge tween still running is dropped first, otherwise two would write the same values
        // on each frame.
        schedule_->juggler().removeTweens(_attackGauge.get());
        schedule_->tween(GAUGE_SECONDS, engine::Transitions::EASE_IN)
            ->animate(_attackGauge, &AttackGauge::hp, &AttackGauge::setHp, hp)
            .animate(_attackGauge, &AttackGauge::attackPoint, &AttackGauge::setAttackPoint, attackPoint);
    });
}

void ChainBattle::popUp(const ColorSphereType& colour, std::int32_t comboNum, float x, float y)
{
    const auto member = getCharacterByColor(colour);
    if (!member) {
        return;
    }
    // An assist member gets no cut-in, and when create() returns null the code falls through to
    // the ordinary pop-up.
    if (!member->isAssist && cutsIn(comboNum)) {
        if (const auto cutIn = CutInCombo::create(bundle_, *member, comboNum)) {
            addEffect(cutIn, BOARD_CENTRE);
            // Read before stop(), so that the cut-in's end restarts the board only if it was
            // running when the cut-in began.
            const bool wasRunning = _isPlay;
            stop();
            // The board goes on from the puzzle's own scheduler, so a disposed puzzle never does.
            cutIn->play([this, wasRunning] {
                after(0, [this, wasRunning] {
                    if (wasRunning) {
                        play();
                    }
                });
            });
            return;
        }
    }
    const auto combo = std::make_shared<NormalCombo>(bundle_, colour, comboNum);
    addEffect(combo, {x, y});
    combo->start();
}

void ChainBattle::addEffect(const std::shared_ptr<engine::DisplayObject>& effect, engine::Point at)
{
    // Effects come and go under the finger: a touch that began on one would lose its way to the
    // board once the effect leaves.
    effect->setTouchable(false);
    effect->setPosition(at.x, at.y);
    _effectLayer->addChild(effect);
}

// The first match in party order wins, so where two members share a colour the earlier one decides
// in popUp() whether a cut-in is possible.
std::shared_ptr<ChainBattleCharacterBean>
ChainBattle::getCharacterByColor(const ColorSphereType& colour) const
{
    for (const auto& member : battle_->partyBean->characterList) {
        if (member->color() == &colour) {
            return member;
        }
    }
    return nullptr;
}

void ChainBattle::playAttackGaugeParticle(float x, float y)
{
    const auto trail = AttackGaugeParticleSystem::create(*assetManager_, *bundle_, *schedule_, sparkRandom_);
    trail->setEmitterLocation(x, y);
    addEffect(trail, {});
    trail->play();
    const engine::Point target{gaugeX(x), GAUGE_Y};
    // The flight is shorter the nearer the sphere is to the gauge: 1 s from y 0, 0.5 s from y 493,
    // and 0 at or below the gauge.
    const double seconds = std::max(0.0, static_cast<double>(GAUGE_Y - y) / GAUGE_Y);
    auto& flight = *schedule_->tween(seconds);
    flight.setDelay(SPARK_WAIT);
    // The tween writes into this shared point, and both callbacks capture it so that it lives as
    // long as they do.
    auto position = std::make_shared<engine::Point>(engine::Point{x, y});
    // The weak pointer lets a trail removed in mid-flight die; the callbacks then do nothing and
    // no burst follows.
    const std::weak_ptr<AttackGaugeParticleSystem> weak = trail;
    flight.animate(position->x, target.x)
        .animate(position->y, target.y)
        .onUpdate([weak, position] {
            if (const auto emitter = weak.lock()) {
                emitter->setEmitterLocation(position->x, position->y);
            }
        })
        .onComplete([this, weak, target, position] {
            if (const auto emitter = weak.lock()) {
                sparkArrives(emitter, target);
            }
        });
}

void ChainBattle::sparkArrives(const std::shared_ptr<engine::DisplayObject>& trail, engine::Point at)
{
    trail->removeFromParent(true);
    const auto burst = AttackGaugeParticleSystem2::create(*assetManager_, *bundle_, *schedule_, sparkRandom_);
    burst->setEmitterLocation(at.x, at.y);
    addEffect(burst, {});
    burst->play();
    const std::weak_ptr<AttackGaugeParticleSystem2> weak = burst;
    // The burst is stopped after 0.5 s and removed 1 s later, 1.5 s in all, so it is not cut off
    // at the moment it stops. Both steps are skipped if it has gone already.
    after(BURST_SECONDS, [this, weak] {
        if (const auto emitter = weak.lock()) {
            emitter->stop();
            after(BURST_LINGER, [weak] {
                if (const auto gone = weak.lock()) {
                    gone->removeFromParent(true);
                }
            });
        }
    });
}

} // namespace vesk::chainbattle
