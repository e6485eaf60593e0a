/*
 * Exercises the battle's gauges, header, treasure counters and digit displays by setting values
 * and reading back what the display tree shows. The fixture's helpers walk from a widget to its
 * bars or digit clips and return text or child objects, so an expectation covers position, size,
 * visibility and frame label together. Most setters are checked with no frame run in between,
 * which means they must redraw at once; the gold tween is the case that needs the clock to
 * advance.
 */
#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/ChainBattleHeader.hpp"
#include "vesk/chainbattle/ChainBattleTreasureBox.hpp"
#include "vesk/chainbattle/NormalNumber.hpp"

#include "engine/display/Tween.hpp"
#include "engine/timeline/MovieClip.hpp"

#include "BattleStage.hpp"

namespace vesk::chainbattle {
namespace {

using vesk::testing::describeObject;
using vesk::testing::frameOf;

class GaugesTest : public testing::BattleStage {
protected:
    // Relies on the widget's child 0 being its main clip with the bars inside "gauge_mc". The cast
    // is static, so the caller must pass a widget built that way.
    static std::shared_ptr<engine::DisplayObject> bar(const engine::DisplayObjectContainer& widget,
                                                      const std::string& name)
    {
        const auto clip = std::static_pointer_cast<engine::MovieClip>(widget.childAt(0));
        return clip->childClip("gauge_mc")->childByName(name);
    }
    // The digits of a counter, highest place first, hidden places as "-".
    static std::string digitsOf(const ChainBattleTreasureBox& box, const std::string& counter, int places)
    {
        const auto clip = std::static_pointer_cast<engine::MovieClip>(box.childAt(0))->childClip(counter);
        std::string text;
        for (int place = places; place >= 1; --place) {
            const auto digit = clip->childClip("digit" + std::to_string(place) + "_mc");
            // Frame labels read "number0", "number7" and so on; dropping the six letters of
            // "number" leaves the digit.
            text += digit->visible() ? frameOf(*digit).substr(6) : "-";
        }
        return text;
    }
    static std::string numberOf(const engine::DisplayObjectContainer& widget, std::size_t index)
    {
        // The dynamic cast yields null for a child that is no NormalNumber, and the text "none"
        // then fails the comparison instead of crashing the test.
        const auto number = std::dynamic_pointer_cast<NormalNumber>(widget.childAt(index));
        return number ? std::to_string(number->value()) : "none";
    }
};

TEST_F(GaugesTest, TheGaugeStandsTheAttackBarLeftOfTheHitPointBar)
{
    const auto gauge = AttackGauge::create(bundle());
    EXPECT_EQ(describeObject(*bar(*gauge, "point_mc")), "point_mc at 384,0 size 0x16") << "no maximum yet";
    EXPECT_EQ(describeObject(*bar(*gauge, "attack_mc")), "attack_mc at 384,0 size 0x16");
    gauge->setMaxHp(1000);
    gauge->setHp(600);
    gauge->setAttackPoint(300);
    // The full bar is 384 wide and stays flush right: 600 of 1000 gives 230.4, and 384 - 230.4
    // puts its left edge at 153.6.
    EXPECT_EQ(describeObject(*bar(*gauge, "point_mc")), "point_mc at 153.6,0 size 230.4x16");
    // The attack bar ends where the hit point bar starts: 300 of 1000 gives 115.2, and 153.6 -
    // 115.2 is 38.4.
    EXPECT_EQ(describeObject(*bar(*gauge, "attack_mc")), "attack_mc at 38.4,0 size 115.2x16");
    EXPECT_EQ(numberOf(*gauge, 1), "600");
    // A negative value is stored as 0, so the bar collapses onto the right edge at 384.
    gauge->setHp(-20);
    EXPECT_EQ(gauge->hp(), 0);
    EXPECT_EQ(describeObject(*bar(*gauge, "point_mc")), "point_mc at 384,0 size 0x16");
    // With a maximum of 0 there is no ratio to draw, so 50 attack points still give an empty bar.
    gauge->setMaxHp(0);
    gauge->setAttackPoint(50);
    EXPECT_EQ(describeObject(*bar(*gauge, "attack_mc")), "attack_mc at 384,0 size 0x16");
}

TEST_F(GaugesTest, TheHeaderDrawsPendingHealingUpToTheMaximum)
{
    const auto header = ChainBattleHeader::create(bundle());
    EXPECT_EQ(describeObject(*bar(*header, "hp_mc")), "hp_mc at 0,0 size 0x16") << "maximum 0: empty";
    header->setMaxHP(1000, 900);
    EXPECT_EQ(describeObject(*bar(*header, "heal_mc")), "heal_mc at 0,0 size 345.6x16 hidden");
    // Healing is capped at what is missing: 1000 - 900 leaves room for 100, so 500 becomes 100 and
    // a further 50 adds nothing.
    header->addHeal(500);
    EXPECT_EQ(header->heal(), 100);
    header->addHeal(50);
    EXPECT_EQ(header->heal(), 100);
    // The healing bar starts at 0 like the hit point bar and spans hit points plus healing: 900 +
    // 100 of 1000 fills all 384, while the hit point bar keeps its 345.6.
    EXPECT_EQ(describeObject(*bar(*header, "heal_mc")), "heal_mc at 0,0 size 384x16");
    EXPECT_EQ(describeObject(*bar(*header, "hp_mc")), "hp_mc at 0,0 size 345.6x16");
    header->setHp(-20);
    EXPECT_EQ(header->hp(), 0);
    EXPECT_EQ(describeObject(*bar(*header, "hp_mc")), "hp_mc at 0,0 size 0x16");
    header->setHeal(0);
    EXPECT_FALSE(bar(*header, "heal_mc")->visible());
    // Hit points, the slash and the maximum read as one line.
    EXPECT_EQ(numberOf(*header, 2), "0");
    EXPECT_EQ(numberOf(*header, 3), "1000");
    // The hit points end at 310 and the maximum begins at 330, which leaves 20 units between them
    // for the slash.
    EXPECT_EQ(header->childAt(2)->bounds().right(), 310);
    EXPECT_EQ(header->childAt(3)->bounds().x, 330);
}

TEST_F(GaugesTest, TreasureCountersArePaddedAndCapWhatTheyShow)
{
    const auto box = ChainBattleTreasureBox::create(bundle());
    EXPECT_EQ(digitsOf(*box, "gold_mc", 9), "000000000");
    // The display stops at 99999999, one digit fewer than the nine places, so the highest place
    // still shows 0.
    box->setGold(150000000);
    EXPECT_EQ(digitsOf(*box, "gold_mc", 9), "099999999");
    box->setGold(1234);
    EXPECT_EQ(digitsOf(*box, "gold_mc", 9), "000001234");
    // The cap touches the digits alone: 150 is shown as 99, yet the getter returns 150.
    box->setCBox(150);
    EXPECT_EQ(digitsOf(*box, "c_box_mc", 2), "99");
    EXPECT_EQ(box->cBox(), 150);
    box->setSrBox(7);
    EXPECT_EQ(digitsOf(*box, "sr_box_mc", 2), "07");
    box->setRBox(-5);
    EXPECT_EQ(digitsOf(*box, "r_box_mc", 2), "00");
}

TEST_F(GaugesTest, ATweenOfGoldWritesWholeNumbers)
{
    const auto box = ChainBattleTreasureBox::create(bundle());
    std::vector<std::int32_t> written;
    schedule.tween(1)
        ->animate(box, &ChainBattleTreasureBox::gold, &ChainBattleTreasureBox::setGold, 500)
        .onUpdate([&] { written.push_back(box->gold()); });
    // One frame more than the 30 that a tween of one second takes in steps of 1/30, so the end
    // value has been written.
    frames(31);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), 500);
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    // 500 / 30 is 16.67, and the setter receives 16 because the gold is an integer.
    EXPECT_EQ(written[0], 16) << "1/30 of 500, truncated";
    EXPECT_EQ(digitsOf(*box, "gold_mc", 9), "000000500");
}

TEST_F(GaugesTest, NormalNumbersSpaceTheirDigitsAndShowZeroForNegatives)
{
    const auto number = NormalNumber::create(bundle(), 1234);
    ASSERT_EQ(number->numChildren(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(number->childAt(k)->x(), 20.0F * static_cast<float>(k));
        EXPECT_EQ(frameOf(*std::static_pointer_cast<engine::MovieClip>(number->childAt(k))),
                  "number" + std::to_string(k + 1));
    }
    // Digits left over from the longer number may stay as children but must be hidden; the first
    // one shows 0 for the negative value.
    number->setValue(-5);
    for (std::size_t k = 0; k < number->numChildren(); ++k) {
        EXPECT_EQ(number->childAt(k)->visible(), k == 0) << k;
    }
    EXPECT_EQ(frameOf(*std::static_pointer_cast<engine::MovieClip>(number->childAt(0))), "number0");
    // One visible digit is 16 wide, so hidden digits must not count towards the width.
    EXPECT_EQ(number->width(), 16);
}

TEST_F(GaugesTest, AMissingChildIsNamedInTheError)
{
    // The inner catch checks the message and throws again, so that EXPECT_THROW sees the error too
    // and also fails when nothing was thrown.
    EXPECT_THROW(
        {
            try {
                static_cast<void>(DigitPlaces(*bundle()->createClip("chain_battle", "Box2"), 3));
            } catch (const engine::Error& error) {
                EXPECT_STREQ(error.what(), "Unknown clip: Box2/digit3_mc");
                throw;
            }
        },
        engine::Error);
}

} // namespace
} // namespace vesk::chainbattle
