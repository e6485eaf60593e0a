/*
 * These tests run the battle's short-lived widgets on a test stage and read the result from their
 * clips: the linkage chosen, the frames of the digit clips, the current sequence and whether the
 * widget still has a parent. Most tests put a widget under a fresh parent with shown, start it,
 * and then advance frames or send touches until it leaves. Time moves only through frames, so a
 * check made right after a call sees what that call did at once. The counters at the end need no
 * stage.
 */
#include "vesk/chainbattle/Banners.hpp"
#include "vesk/chainbattle/BattleTurn.hpp"
#include "vesk/chainbattle/ComboCounter.hpp"
#include "vesk/chainbattle/ComboPoint.hpp"
#include "vesk/chainbattle/CutInCombo.hpp"
#include "vesk/chainbattle/DamageNumber.hpp"
#include "vesk/chainbattle/FeverChainCounter.hpp"
#include "vesk/chainbattle/FeverEffect.hpp"
#include "vesk/chainbattle/HealNumber.hpp"
#include "vesk/chainbattle/NormalCombo.hpp"
#include "vesk/chainbattle/SkillButton.hpp"
#include "vesk/chainbattle/SkillPoint.hpp"
#include "vesk/chainbattle/TouchStart.hpp"
#include "vesk/chainbattle/TouchStartBattle.hpp"
#include "vesk/chainbattle/bean/ChainBattleCharacterBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/common/utils/SoundManager.hpp"

#include "engine/display/TouchPhase.hpp"
#include "engine/timeline/MovieClip.hpp"

#include "BattleStage.hpp"
#include "support/ChainBattleData.hpp"
#include "vesk/common/FakeSoundStore.hpp"

#include <set>

namespace vesk::chainbattle {
namespace {

using vesk::testing::frameOf;

// The places of a clip, highest first: the digit, or "-" for a hidden place.
std::string digitsOf(const engine::MovieClip& clip, int places)
{
    // Place 1 is read last and so ends the text. A digit's frame is named like number7, and
    // dropping the first six characters leaves 7. A four-place clip showing 7 on place 1 gives
    // ---7. Each place asked for must exist in the clip, so callers pass the clip's own number of
    // places.
    std::string text;
    for (int place = places; place >= 1; --place) {
        const auto digit = clip.childClip("digit" + std::to_string(place) + "_mc");
        text += digit->visible() ? frameOf(*digit).substr(6) : "-";
    }
    return text;
}

class FeedbackAndBannersTest : public testing::BattleStage {
protected:
    // Adds a one-shot widget to a fresh parent on the stage.
    template <class W>
    std::shared_ptr<W> shown(std::shared_ptr<W> widget)
    {
        // Every call replaces parent, so the field refers to the holder of the widget shown last.
        // Earlier holders stay on the stage.
        parent = std::make_shared<engine::DisplayObjectContainer>();
        stage->addChild(parent);
        parent->addChild(widget);
        return widget;
    }
    // Runs frames until the widget has left its parent, at most `limit`; how many it took.
    int framesUntilGone(const engine::DisplayObject& widget, int limit = 60)
    {
        // The check follows each frame, so the smallest result is 1. The limit gives -1, which is
        // why callers test for a result above 0.
        for (int frame = 1; frame <= limit; ++frame) {
            frames(1);
            if (!widget.parentRaw()) {
                return frame;
            }
        }
        return -1;
    }
    // The sequences a clip starts while the clock runs, in order.
    std::vector<std::string> sequencesOver(const engine::MovieClip& clip, int count)
    {
        // The list starts with the sequence current at the call and grows only when a later frame
        // ends on another name. A sequence that restarts itself, or that begins and ends within
        // one frame, leaves no entry.
        std::vector<std::string> seen{clip.player().currentSequence()};
        for (int frame = 0; frame < count; ++frame) {
            frames(1);
            if (clip.player().currentSequence() != seen.back()) {
                seen.push_back(clip.player().currentSequence());
            }
        }
        return seen;
    }
    // Both phases use touch id 1 and the same point, with no frame between them, which makes a
    // complete tap within one moment.
    void touch(float x, float y)
    {
        stage->touchAt(1, engine::TouchPhase::Began, {x, y});
        stage->touchAt(1, engine::TouchPhase::Ended, {x, y});
    }

    std::shared_ptr<engine::DisplayObjectContainer> parent;
    utils::GameUtil::RandomSource random = [] { return 0.5; };
};

TEST_F(FeedbackAndBannersTest, DigitWidgetsCapAndPlaceTheirValues)
{
    const auto seven = ComboPoint::create(bundle(), ColorSphereType::Red, 7);
    EXPECT_EQ(seven->clip()->linkage(), "RedNumber");
    EXPECT_EQ(digitsOf(*seven->clip(), 4), "---7");
    // A single digit moves the clip 30 to the left, while four digits leave it at 0. Values above
    // four places are capped, so 12345 shows 9999, and negative ones show 0.
    EXPECT_EQ(seven->clip()->x(), -30);
    const auto many = ComboPoint::create(bundle(), ColorSphereType::Green, 12345);
    EXPECT_EQ(digitsOf(*many->clip(), 4), "9999");
    EXPECT_EQ(many->clip()->x(), 0);
    EXPECT_EQ(digitsOf(*ComboPoint::create(bundle(), ColorSphereType::Blue, -5)->clip(), 4), "---0");

    struct ComboRow {
        int combo;
        const char* linkage;
        int places;
        const char* digits;
    };
    // The clip changes from one place to two at 10. Two places hold at most 99, so 150 shows 99,
    // and -5 falls back to the one-place clip with 0.
    for (const auto& row : {ComboRow{9, "ComboNumber", 1, "9"}, ComboRow{10, "ComboNumber2", 2, "10"},
                            ComboRow{150, "ComboNumber2", 2, "99"}, ComboRow{-5, "ComboNumber", 1, "0"}}) {
        const auto combo = std::make_shared<NormalCombo>(bundle(), ColorSphereType::Purple, row.combo);
        combo->start();
        EXPECT_EQ(combo->clip()->linkage(), row.linkage) << row.combo;
        EXPECT_EQ(digitsOf(*combo->clip(), row.places), row.digits) << row.combo;
        EXPECT_EQ(frameOf(*combo->clip()->childClip("blood_mc")), "purple");
    }

    // Heal digits are aligned to the highest place, unlike those of ComboPoint. 35 fills places 4
    // and 3, and a single 0 moves up to place 4.
    EXPECT_EQ(digitsOf(*HealNumber::create(bundle(), 35)->clip(), 4), "35--")
        << "units on place 3, tens on 4";
    EXPECT_EQ(digitsOf(*HealNumber::create(bundle(), 0)->clip(), 4), "0---");
    EXPECT_EQ(digitsOf(*HealNumber::create(bundle(), -5)->clip(), 4), "0---");

    // Both numbers of the turn display have a single digit, so 12 is held at 9 and -5 at 0.
    const auto turn = std::make_shared<BattleTurn>(bundle(), 3, 12);
    turn->play();
    EXPECT_EQ(frameOf(*turn->clip()->childClip("turn_mc")), "number3");
    EXPECT_EQ(frameOf(*turn->clip()->childClip("max_turn_mc")), "number9");
    const auto negative = std::make_shared<BattleTurn>(bundle(), -5, -5);
    negative->play();
    EXPECT_EQ(frameOf(*negative->clip()->childClip("turn_mc")), "number0");
    EXPECT_EQ(frameOf(*negative->clip()->childClip("max_turn_mc")), "number0");
}

TEST_F(FeedbackAndBannersTest, DamageRollsBelowTheValueOnItsOwnPlacesThenShowsIt)
{
    EXPECT_EQ(DamageNumber::create(bundle(), false, 7, random)->value(), 7);
    EXPECT_EQ(DamageNumber::create(bundle(), true, 10000, random)->value(), 9999);
    EXPECT_EQ(DamageNumber::create(bundle(), true, -3, random)->shown(), 0);

    std::size_t next = 0;
    // The draws are fixed so that the rolled values can be listed. After the fourth call the index
    // stays at the last entry, so further rolls repeat 0.999 and add nothing new to the set.
    utils::GameUtil::RandomSource rising = [&next] {
        static constexpr double DRAWS[] = {0.25, 0.5, 0.75, 0.999};
        return DRAWS[std::min<std::size_t>(next++, 3)];
    };
    const auto damage = shown(DamageNumber::create(bundle(), false, 250, rising));
    EXPECT_EQ(damage->clip()->linkage(), "DamageNormal");
    std::set<std::int32_t> rolled;
    // The value is recorded before the frame advances, so the roll made on creation is included.
    // The loop ends when the clip leaves its entry sequence.
    while (damage->clip()->player().currentSequence() == "in") {
        rolled.insert(damage->shown());
        const std::string digits = digitsOf(*damage->clip(), 4);
        // The first visible digit must fit the rolled number's own length, not that of the final
        // 250: 62 starts at index 2 as --62, and 125 at index 1 as -125.
        EXPECT_EQ(digits.find_first_not_of('-'), 4 - std::to_string(damage->shown()).size()) << digits;
        frames(1);
    }
    // Each roll is the draw times 250, rounded down: 62.5 gives 62, 187.5 gives 187 and 249.75
    // gives 249. Even the highest draw stays below the real value.
    EXPECT_EQ(rolled, (std::set<std::int32_t>{62, 125, 187, 249}));
    EXPECT_EQ(damage->shown(), 250);
    EXPECT_EQ(digitsOf(*damage->clip(), 4), "-250");
    EXPECT_GT(framesUntilGone(*damage), 0);
    EXPECT_TRUE(damage->disposed());
}

TEST_F(FeedbackAndBannersTest, OneShotWidgetsLeaveAreDisposedAndCompleteOnce)
{
    int completions = 0;
    const auto count = [&completions] { ++completions; };
    const auto skill = shown(SkillBom::create(bundle()));
    skill->play(count);
    EXPECT_GT(framesUntilGone(*skill), 0);
    EXPECT_TRUE(skill->disposed());
    // The extra frames after the widget has gone would reveal a second completion call.
    frames(20);
    EXPECT_EQ(completions, 1);

    std::vector<std::shared_ptr<BattleWidget>> widgets{
        ComboPoint::create(bundle(), ColorSphereType::Red, 12), HealNumber::create(bundle(), 20),
        BossAlert::create(bundle()), DropItem::create(bundle(), 6)};
    for (const auto& widget : widgets) {
        shown(widget);
        std::weak_ptr<BattleWidget> weak = widget;
        // Only banners are started by hand. The combo and heal numbers have to run and leave
        // without any play call.
        if (auto* banner = dynamic_cast<Banner*>(widget.get())) {
            banner->play();
        }
        EXPECT_GT(framesUntilGone(*widget), 0) << widget->clip()->linkage();
        EXPECT_TRUE(widget->disposed());
    }
    const auto win = shown(std::make_shared<BattleWin>(bundle()));
    EXPECT_EQ(win->clip(), nullptr) << "built on play";
    win->play();
    EXPECT_GT(framesUntilGone(*win), 0);
    // Kinds 0 and 7 are refused with a null pointer, so a caller must check the result before
    // using it. 6 above and 3 below are accepted.
    EXPECT_EQ(DropItem::create(bundle(), 0), nullptr);
    EXPECT_EQ(DropItem::create(bundle(), 7), nullptr);
    EXPECT_EQ(DropItem::create(bundle(), 3)->clip()->linkage(), "DropHRBox");
}

TEST_F(FeedbackAndBannersTest, AParentDisposedMidSequenceGetsNoCall)
{
    int completions = 0;
    const auto skill = shown(SkillBom::create(bundle()));
    skill->play([&] { ++completions; });
    frames(2);
    // Two frames in, the sequence is still running when the parent is removed and disposed. The 20
    // frames that follow would give a surviving callback time to fire.
    parent->removeFromParent(true);
    frames(20);
    EXPECT_EQ(completions, 0);

    bool decided = false;
    const auto prompt = shown(TouchStartBattle::create(bundle()));
    prompt->play([&] { decided = true; });
    const auto button = SkillButton::create(bundle());
    parent->addChild(button);
    button->play([&](bool) { decided = true; });
    // Here the parent is only disposed, not removed from the stage first. The touch that follows
    // must reach neither the prompt nor the button, both of which were waiting for one.
    parent->dispose();
    touch(550, 200);
    frames(20);
    EXPECT_FALSE(decided);
}

TEST_F(FeedbackAndBannersTest, TheSkillButtonTakesATouchOnItAndDeclinesAnyOther)
{
    std::vector<bool> answers;
    const auto taken = shown(SkillButton::create(bundle()));
    EXPECT_FALSE(taken->visible());
    taken->play([&](bool yes) { answers.push_back(yes); });
    EXPECT_TRUE(taken->visible());
    frames(1);
    // This point lies on the button, so the answer is true and the tap sequence plays before the
    // widget leaves. The same touch after it has gone must not add a second answer.
    touch(560, 210);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(taken->clip()->player().currentSequence(), "tap");
    EXPECT_GT(framesUntilGone(*taken), 0);
    touch(560, 210);
    EXPECT_EQ(answers, std::vector<bool>{true});

    const auto declined = shown(SkillButton::create(bundle()));
    declined->play([&](bool yes) { answers.push_back(yes); });
    // The clip is fetched before the touch, so its sequence can still be read once the widget has
    // left. A touch elsewhere answers false and skips the tap sequence.
    const auto clip = declined->clip();
    touch(100, 900);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(declined->parentRaw(), nullptr) << "gone at once";
    EXPECT_NE(clip->player().currentSequence(), "tap");
}

TEST_F(FeedbackAndBannersTest, TouchPromptsEnterLoopAndLeaveOnTheFirstTouch)
{
    int starts = 0;
    const auto prompt = shown(TouchStartBattle::create(bundle()));
    prompt->play([&] { ++starts; });
    EXPECT_EQ(sequencesOver(*prompt->clip(), 6), (std::vector<std::string>{"in", "loop"}));
    touch(5, 5);
    // The second touch comes while the prompt is still leaving, and only the first may count. The
    // point is near the corner, so the prompt does not ask for a hit on a particular spot.
    touch(5, 5);
    EXPECT_EQ(starts, 1);
    EXPECT_GT(framesUntilGone(*prompt), 0);

    const auto puzzlePrompt = shown(TouchStart::create(bundle()));
    // This prompt stands still after creation. The owner calls inEffect to bring it in and
    // outEffect to send it away, and no touch is involved here.
    EXPECT_FALSE(puzzlePrompt->clip()->player().isPlaying());
    puzzlePrompt->inEffect();
    frames(5);
    puzzlePrompt->outEffect();
    EXPECT_EQ(puzzlePrompt->clip()->player().currentSequence(), "out");
    EXPECT_GT(framesUntilGone(*puzzlePrompt), 0);
}

TEST_F(FeedbackAndBannersTest, SkillPointWritesHandOverTheirSequences)
{
    const auto meter = shown(SkillPoint::create(bundle()));
    meter->setValue(3);
    EXPECT_EQ(sequencesOver(*meter->clip(), 6), (std::vector<std::string>{"3_in", "3_loop"}));
    // Going back to 0 after the entry has finished plays the exit sequence first and only then
    // switches to off.
    meter->setValue(0);
    EXPECT_EQ(sequencesOver(*meter->clip(), 6), (std::vector<std::string>{"3_out", "off"}));
    meter->setValue(1);
    // No frame passes between the two writes, so the meter is off at once and never shows an exit
    // sequence for 1.
    meter->setValue(0);
    EXPECT_EQ(sequencesOver(*meter->clip(), 6), (std::vector<std::string>{"off"}));
    meter->setValue(2);
    // The second write arrives while 2_in is current. The value becomes 7, but no sequence for 7
    // starts, and 2_in stays current because its follow-up loop has been dropped.
    meter->setValue(7);
    EXPECT_EQ(meter->value(), 7);
    EXPECT_EQ(sequencesOver(*meter->clip(), 6), (std::vector<std::string>{"2_in"}))
        << "the loop was cancelled";
}

TEST_F(FeedbackAndBannersTest, FeverStartCallsBackWhenTheFrontEntryEnds)
{
    auto back = std::make_shared<engine::DisplayObjectContainer>();
    auto front = std::make_shared<engine::DisplayObjectContainer>();
    stage->addChild(back);
    stage->addChild(front);
    FeverEffect fever(*bundle(), *back, *front);
    int entered = 0;
    // The callback must not come within the first two frames but must have come after four. By
    // then both layers are looping, and stop later empties both containers without calling back
    // again.
    fever.start([&] { ++entered; });
    frames(2);
    EXPECT_EQ(entered, 0);
    frames(2);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(fever.front()->player().currentSequence(), "loop");
    EXPECT_EQ(fever.back()->player().currentSequence(), "loop");
    fever.stop();
    frames(10);
    EXPECT_EQ(back->numChildren(), 0U);
    EXPECT_EQ(front->numChildren(), 0U);
    EXPECT_EQ(entered, 1);
}

TEST_F(FeedbackAndBannersTest, CutInsFollowTheMembersCharacterAndCombo)
{
    // The sound manager is shared by the whole process, so the fake store and backend set here
    // have to be taken out again at the end, or later tests would play into them.
    auto& sounds = common::SoundManager::instance();
    const auto backend = std::make_shared<engine::RecordingBackend>();
    const auto store =
        std::make_shared<common::testing::FakeSoundStore>(std::vector<std::string>{"v_b_ch04_03"});
    sounds.setBackend(backend);
    sounds.addAssets(store);
    const ChainBattleCharacterBean pink(*vesk::testing::battleMember(4));
    const auto cutIn = shown(CutInCombo::create(bundle(), pink, 6));
    ASSERT_NE(cutIn, nullptr);
    EXPECT_EQ(cutIn->clip()->linkage(), "PemCutIn2");
    // The voice is recorded as soon as the cut-in is created, before play is called.
    EXPECT_EQ(common::testing::takeSoundNames(*backend), std::vector<std::string>{"v_b_ch04_03"});
    int done = 0;
    cutIn->play([&] { ++done; });
    EXPECT_GT(framesUntilGone(*cutIn), 0);
    EXPECT_EQ(done, 1);
    // No cut-in exists for this member at combo 4, nor for member 7 at combo 3. Both give a null
    // pointer, and the empty sound list below shows that no voice was started either.
    EXPECT_EQ(CutInCombo::create(bundle(), pink, 4), nullptr);
    EXPECT_EQ(CutInCombo::create(bundle(), ChainBattleCharacterBean(*vesk::testing::battleMember(7)), 3),
              nullptr);
    EXPECT_TRUE(common::testing::takeSoundNames(*backend).empty());
    EXPECT_EQ(CutInCombo::getCutInBaseLinkageName(1), std::optional<std::string>("KezCutIn"));
    sounds.removeAllAssets();
    sounds.setBackend(nullptr);
}

TEST(ComboCountersTest, CountPerColourAndStartAgainAtZero)
{
    ComboCounter combos;
    EXPECT_EQ(combos.increment(ColorSphereType::Yellow), 1);
    EXPECT_EQ(combos.increment(ColorSphereType::Yellow), 2);
    EXPECT_EQ(combos.getCount(ColorSphereType::Red), 0);
    combos.reset();
    EXPECT_EQ(combos.getCount(ColorSphereType::Yellow), 0);
    FeverChainCounter fever;
    // The fever counter adds a given amount and returns the running total, so 4 and then 3 give 7,
    // whereas the combo counter goes up by one for each call.
    EXPECT_EQ(fever.add(ColorSphereType::Green, 4), 4);
    EXPECT_EQ(fever.add(ColorSphereType::Green, 3), 7);
    fever.reset();
    EXPECT_EQ(fever.getCount(ColorSphereType::Green), 0);
}

} // namespace
} // namespace vesk::chainbattle
