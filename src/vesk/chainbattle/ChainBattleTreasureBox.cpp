/*
 * Keeps five running totals and draws each through a Counter, which ties a stored value to its
 * digit display and its cap. All setters go through write, which stores first and draws second, so
 * the getters return the uncapped value that a tween needs to go on from. create must be used to
 * get a box with displays, as build makes them.
 */
#include "vesk/chainbattle/ChainBattleTreasureBox.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

ChainBattleTreasureBox::ChainBattleTreasureBox(std::shared_ptr<const engine::TimelineBundle> bundle)
    : bundle_(std::move(bundle))
{
}

ChainBattleTreasureBox::~ChainBattleTreasureBox() = default;

std::shared_ptr<ChainBattleTreasureBox>
ChainBattleTreasureBox::create(std::shared_ptr<const engine::TimelineBundle> bundle)
{
    // Each Counter points at a field of this same object, so the box is built in place and must
    // not be copied.
    auto box = std::make_shared<ChainBattleTreasureBox>(std::move(bundle));
    box->build();
    return box;
}

void ChainBattleTreasureBox::build()
{
    const auto clip = BattleClips::create(*bundle_, "TreasureBox");
    addChild(clip);
    gold_.places.emplace(*BattleClips::child(*clip, "gold_mc"), 9);
    cBox_.places.emplace(*BattleClips::child(*clip, "c_box_mc"), 2);
    rBox_.places.emplace(*BattleClips::child(*clip, "r_box_mc"), 2);
    hrBox_.places.emplace(*BattleClips::child(*clip, "hr_box_mc"), 2);
    srBox_.places.emplace(*BattleClips::child(*clip, "sr_box_mc"), 2);
    for (Counter* counter : {&gold_, &cBox_, &rBox_, &hrBox_, &srBox_}) {
        // Draws the zeros at once, so the digits are set before the first tween writes to them.
        write(*counter, 0);
    }
}

void ChainBattleTreasureBox::write(Counter& counter, std::int32_t value)
{
    *counter.value = value;
    // A box count of 120 is stored as 120 and shown as 99. Before build and after dispose the
    // value is stored without drawing.
    if (counter.places && !disposed()) {
        counter.places->showZeroPadded(DigitPlaces::capped(value, counter.cap));
    }
}

void ChainBattleTreasureBox::setGold(std::int32_t value)
{
    write(gold_, value);
}

void ChainBattleTreasureBox::setCBox(std::int32_t value)
{
    write(cBox_, value);
}

void ChainBattleTreasureBox::setRBox(std::int32_t value)
{
    write(rBox_, value);
}

void ChainBattleTreasureBox::setHrBox(std::int32_t value)
{
    write(hrBox_, value);
}

void ChainBattleTreasureBox::setSrBox(std::int32_t value)
{
    write(srBox_, value);
}

void ChainBattleTreasureBox::dispose()
{
    DisplayObjectContainer::dispose();
    for (Counter* counter : {&gold_, &cBox_, &rBox_, &hrBox_, &srBox_}) {
        // The places were made from children of the clip, so they go along with it.
        counter->places.reset();
    }
    bundle_.reset();
}

} // namespace vesk::chainbattle
