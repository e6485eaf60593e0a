// Dressed avatars drawn headless and compared with their golden pictures, written with
// VESK_UPDATE_GOLDEN=1 and looked at once.

#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"
#include "support/GoldenImage.hpp"

#include "vesk/common/avatar/AvatarHarness.hpp"

#include <cstdlib>

namespace vesk::common {
namespace {

// Loads a dressed avatar, plays it at double size on a small stage and compares a snapshot with
// the stored picture of the same name. Loading has to come first, because the player is built from
// the project that the load composes. No time is advanced between start and snapshot, so the
// picture does not depend on how fast the test runs.
class AvatarGoldenTest : public vesk::testing::AvatarHarness {
protected:
    void expectGolden(ClothedAvatarProject& dressed, const std::string& name)
    {
        // A failed ASSERT_EQ returns from this helper, so an avatar whose load reported an error
        // is never drawn or compared.
        ASSERT_EQ(loadAndWait(dressed), std::vector<std::optional<std::string>>{std::nullopt});
        auto stage = std::make_shared<engine::Stage>(96, 232);
        stage->setColor(0x80A0C0);
        auto player = std::make_shared<sspjplayer::AnimePlayer>(
            dressed.project(), sspjplayer::AnimePlayerContext{&juggler, gl.renderer.get()});
        player->start();
        player->setScale(2);
        player->setPosition(16, 20);
        stage->addChild(player);
        const engine::Pixels pixels = gl.renderer->snapshotStage(*stage);
        vesk::testing::expectMatchesGolden(pixels, "vesk/avatar/" + name + ".png", "vesk_avatar_" + name);
        player->dispose();
    }
};

TEST_F(AvatarGoldenTest, CharacterOneInOneItem)
{
    auto clothes = model::CharClothes::empty();
    clothes->update(item(model::ClothesItem::UP));
    const auto dressed = avatar(1, clothes);
    expectGolden(*dressed, "char1_up");
}

TEST_F(AvatarGoldenTest, TheAssistSilhouette)
{
    const auto dressed = avatar(3);
    dressed->setIsAssist(true);
    expectGolden(*dressed, "assist_ch03");
}

} // namespace
} // namespace vesk::common
