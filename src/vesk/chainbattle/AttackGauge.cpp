/*
 * Draws hit points and attack points as two bars joined end to end, with the hit points as a
 * number. Each setter stores its value and calls redraw(), which recomputes both lengths as shares
 * of _maxHp. Instances come from create(), since the constructor alone makes no bars and redraw()
 * returns without them.
 */
#include "vesk/chainbattle/AttackGauge.hpp"

#include "vesk/chainbattle/NormalNumber.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"

#include <algorithm>

namespace vesk::chainbattle {

AttackGauge::AttackGauge(std::shared_ptr<const engine::TimelineBundle> bundle) : bundle_(std::move(bundle)) {}

AttackGauge::~AttackGauge() = default;

std::shared_ptr<AttackGauge> AttackGauge::create(std::shared_ptr<const engine::TimelineBundle> bundle)
{
    auto gauge = std::make_shared<AttackGauge>(std::move(bundle));
    gauge->build();
    return gauge;
}

void AttackGauge::build()
{
    const auto clip = BattleClips::create(*bundle_, "AttackGauge");
    addChild(clip);
    const auto bars = BattleClips::child(*clip, "gauge_mc");
    pointBar_.emplace(*bars, "point_mc");
    attackBar_.emplace(*bars, "attack_mc");
    number_ = NormalNumber::create(bundle_, 0);
    number_->setPosition(630, 92);
    addChild(number_);
    redraw();
}

void AttackGauge::setHp(std::int32_t hp)
{
    _hp = std::max(hp, 0);
    redraw();
}

void AttackGauge::setAttackPoint(std::int32_t attackPoint)
{
    _attackPoint = std::max(attackPoint, 0);
    redraw();
}

void AttackGauge::redraw()
{
    if (disposed() || !pointBar_) {
        return;
    }
    // Until a maximum is written (the first turn start) both bars are empty.
    const auto lengthOf = [this](std::int32_t value) {
        return _maxHp > 0 ? static_cast<float>(static_cast<double>(value) / _maxHp * GAUGE_WIDTH) : 0.0F;
    };
    const float pointLength = lengthOf(_hp);
    const float attackLength = lengthOf(_attackPoint);
    pointBar_->setLength(pointLength);
    // The hit points end at the right edge and the attack bar joins on their left. With a maximum
    // of 200, 100 hit points and 50 attack points, they start at 0.5 and 0.25 of GAUGE_WIDTH.
    pointBar_->object().setX(GAUGE_WIDTH - pointLength);
    attackBar_->setLength(attackLength);
    attackBar_->object().setX(GAUGE_WIDTH - pointLength - attackLength);
    number_->setValue(_hp);
    // The bounds depend on the digits just set; the pivot on their right edge makes longer numbers
    // grow leftwards.
    const auto box = number_->localBounds();
    number_->setPivot(box.x + box.width, 0);
}

void AttackGauge::dispose()
{
    DisplayObjectContainer::dispose();
    // Without the bars, a later setter only stores its value.
    pointBar_.reset();
    attackBar_.reset();
    bundle_.reset();
}

} // namespace vesk::chainbattle
