// The story player drawn headless over the fixture stage story: the background, five casts (one
// silhouetted), three sparkles, two dressed avatars (one angry, with its effect), the speaker and
// the text half typed, kept as a golden picture.

#include "vesk/adventure/AdventureTestSupport.hpp"

#include "vesk/adventure/display/WalkerWithEffect.hpp"

#include "support/GoldenImage.hpp"

#include <gtest/gtest.h>

namespace vesk::adventure {
namespace {

class AdventureGoldenTest : public testsupport::AdventureTest {};

TEST_F(AdventureGoldenTest, TheStageWithItsActorsTheSpeakerAndHalfTypedText)
{
    Vesk::currentUser =
        std::make_shared<vesk::model::Profile>(1, "アイ", "n", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    openFixture("stage_story");
    ASSERT_TRUE(untilPlaying());
    EXPECT_EQ(screen->castCount(), 5u);
    EXPECT_EQ(screen->effectCount(), 3u);
    EXPECT_EQ(screen->avatarCount(), 2u);
    EXPECT_EQ(hud().speakerName(), "アイ");
    // Half of the 36 code units typed.
    for (int tick = 0; tick < 18; ++tick) {
        step(display::ProgressiveText::DELAY_PER_CHAR);
    }
    EXPECT_FALSE(hud().progressiveText()->isCompleted());
    EXPECT_EQ(hud().progressiveText()->currentIdx(), 18u);
    stage->setColor(0x000000);
    vesk::testing::expectMatchesGolden(rig.gl.renderer->snapshotStage(*stage), "adventure/golden/player.png",
                                       "vesk_adventure_player");
}

} // namespace
} // namespace vesk::adventure
