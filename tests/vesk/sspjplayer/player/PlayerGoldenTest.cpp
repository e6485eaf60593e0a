// One frame of the fixture packs drawn headless and compared with its golden picture. The golden
// was written with VESK_UPDATE_GOLDEN=1 and reviewed by eye once.

#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayerWrapper.hpp"
#include "PlayerHarness.hpp"

#include "support/GoldenImage.hpp"

#include <gtest/gtest.h>

namespace vesk::sspjplayer::test {
namespace {

class PlayerGoldenTest : public PlayerHarness {};

TEST_F(PlayerGoldenTest, FixtureFrameMatchesTheGolden)
{
    stage_->setColor(0x406080); // multiplicative parts need something below them
    auto player = makePlayer();
    player->start("player", "main");
    auto parts = std::make_shared<PartConfigTable>();
    auto wrap = std::make_shared<PartConfig>();
    wrap->text = "Go";
    wrap->fontSize = 16;
    wrap->labelBounds = engine::Rectangle{0, 0, 40, 20};
    wrap->playerFactory = [](const PartAnimePlayerParams& p) {
        return std::make_shared<PartAnimePlayerWrapper>(p);
    };
    (*parts)["wrap"] = wrap;
    auto controls = makePlayer();
    controls->setConfig({parts});
    controls->start("controls", "ui");
    controls->setScale(0.8F);
    controls->setPosition(150, 100);
    frames(1);

    vesk::testing::expectMatchesGolden(snapshot(), "sspj/player/frame1.png", "vesk_sspj_player_frame");
}

} // namespace
} // namespace vesk::sspjplayer::test
