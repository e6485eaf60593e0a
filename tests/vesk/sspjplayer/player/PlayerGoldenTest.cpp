// One frame of the fixture packs drawn headless and compared with its golden picture. The golden
// was written with VESK_UPDATE_GOLDEN=1 and reviewed by eye once.

#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayerWrapper.hpp"
#include "PlayerHarness.hpp"

#include "engine/display/PngFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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

    const engine::Pixels pixels = snapshot();
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "vesk_sspj_player_frame.png";
    engine::PngFile::write(out, pixels);
    const std::filesystem::path golden =
        std::filesystem::path(VESK_FIXTURES) / "sspj" / "player" / "frame1.png";
    if (std::getenv("VESK_UPDATE_GOLDEN") != nullptr) {
        engine::PngFile::write(golden, pixels);
    }
    const engine::Pixels expected = engine::PngFile::read(golden);
    ASSERT_EQ(expected.width, pixels.width);
    ASSERT_EQ(expected.height, pixels.height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels.rgba.size(); ++i) {
        differing += std::abs(int(pixels.rgba[i]) - int(expected.rgba[i])) > 24 ? 1 : 0;
    }
    EXPECT_LT(differing, pixels.rgba.size() / 500) << "see " << out;
}

} // namespace
} // namespace vesk::sspjplayer::test
