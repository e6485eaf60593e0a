/*
 * Shows hit points and pending healing as two bars and two numbers. create() must be used to get a
 * working header, since the constructor builds no parts. The setters store a value and redraw it
 * at once, with bar lengths taken as a share of _maxHp. After dispose() they still store but no
 * longer draw.
 */
#include "vesk/chainbattle/ChainBattleHeader.hpp"

#include "vesk/chainbattle/NormalNumber.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/display/Image.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <algorithm>

namespace vesk::chainbattle {
namespace {

// Right-aligned (pivot at the right edge) or left-aligned in its box.
void align(NormalNumber& number, bool right)
{
    // The box changes with the digits, so the pivot is set again after each new value.
    // Right-aligned digits then grow leftwards from a fixed edge.
    const auto box = number.localBounds();
    number.setPivot(right ? box.x + box.width : box.x, 0);
}

std::shared_ptr<NormalNumber> addNumberAt(engine::DisplayObjectContainer& parent,
                                          std::shared_ptr<const engine::TimelineBundle> bundle, float x,
                                          float y)
{
    auto number = NormalNumber::create(std::move(bundle), 0);
    number->setPosition(x, y);
    parent.addChild(number);
    return number;
}

} // namespace

ChainBattleHeader::ChainBattleHeader(std::shared_ptr<const engine::TimelineBundle> bundle)
    : bundle_(std::move(bundle))
{
}

ChainBattleHeader::~ChainBattleHeader() = default;

std::shared_ptr<ChainBattleHeader>
ChainBattleHeader::create(std::shared_ptr<const engine::TimelineBundle> bundle)
{
    auto header = std::make_shared<ChainBattleHeader>(std::move(bundle));
    header->build();
    return header;
}

void ChainBattleHeader::build()
{
    clip_ = BattleClips::create(*bundle_, "HpGauge");
    addChild(clip_);
    const auto gauge = BattleClips::child(*clip_, "gauge_mc");
    hpBar_.emplace(*gauge, "hp_mc");
    healBar_.emplace(*gauge, "heal_mc");
    auto slash = bundle_->createImage(BattleClips::TIMELINE, "NormalSlashTex");
    slash->setPosition(316, 16);
    addChild(slash);
    hpNumber_ = addNumberAt(*this, bundle_, 310, 14);
    maxNumber_ = addNumberAt(*this, bundle_, 330, 14);
    // Writes to both bars and both numbers, so it has to come last.
    setMaxHP(0, 0);
}

double ChainBattleHeader::ratioOf(std::int64_t value) const
{
    // Without a maximum the bars are empty, which also avoids a division by zero.
    return _maxHp > 0 ? static_cast<double>(value) / _maxHp : 0.0;
}

void ChainBattleHeader::setMaxHP(std::int32_t maxHp, std::int32_t hp)
{
    // The maximum is stored first because setHp() and setHeal() divide by it.
    _maxHp = maxHp;
    setHp(hp);
    setHeal(0);
    maxNumber_->setValue(_maxHp);
    align(*maxNumber_, false);
}

void ChainBattleHeader::setHp(std::int32_t hp)
{
    _hp = std::max(hp, 0);
    // A late write, such as a tween's, must not reach the bars that dispose() has emptied.
    if (disposed()) {
        return;
    }
    hpNumber_->setValue(_hp);
    align(*hpNumber_, true);
    hpBar_->setRatio(ratioOf(_hp));
}

void ChainBattleHeader::setHeal(std::int32_t heal)
{
    _heal = heal;
    if (disposed()) {
        return;
    }
    setHealVisible(_heal > 0);
    // The bar covers hp and healing together: with maximum 1000, hp 400 and heal 200 it stands at
    // 0.6, against 0.4 for the hp bar.
    healBar_->setRatio(ratioOf(std::int64_t{_hp} + _heal));
}

void ChainBattleHeader::addHeal(std::int32_t amount)
{
    // With maximum 1000, hp 900 and heal 50 the room is 50, so adding 80 makes heal 100. A
    // negative room counts as 0.
    const std::int64_t room = std::int64_t{_maxHp} - _hp - _heal;
    setHeal(
        static_cast<std::int32_t>(_heal + std::min<std::int64_t>(amount, std::max<std::int64_t>(room, 0))));
}

void ChainBattleHeader::setHpRatio(double ratio)
{
    // The bar is empty before build() and after dispose(); the call then does nothing.
    if (hpBar_) {
        hpBar_->setRatio(ratio);
    }
}

void ChainBattleHeader::setHealRatio(double ratio)
{
    if (healBar_) {
        healBar_->setRatio(ratio);
    }
}

void ChainBattleHeader::setHealVisible(bool visible)
{
    if (healBar_) {
        healBar_->object().setVisible(visible);
    }
}

void ChainBattleHeader::dispose()
{
    DisplayObjectContainer::dispose();
    hpBar_.reset();
    healBar_.reset();
    clip_.reset();
    bundle_.reset();
}

} // namespace vesk::chainbattle
