/*
 * Builds a scene from a stored texture, an atlas piece and an image control, takes a snapshot,
 * loses the graphics context and checks that the reloaded scene has the same pixels. The rig's
 * loader and timers move when the test drives them, so it can hold the reload while the context is
 * still lost.
 */
#include "AssetTestSupport.hpp"
#include "vesk/common/display/CustomImageLoader.hpp"
#include "vesk/common/display/LayeredAssets.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TextureAtlas.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

using vesk::testing::AssetFiles;
using vesk::testing::AssetTestRig;

// Pixels of w x h with a colour per quarter, so that a misplaced refill shows.
std::vector<std::uint8_t> quarters(int w, int h)
{
    std::vector<std::uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Numbers the quarters 0 to 3, row by row. The lower right one is 3 and gets the
            // colour (180, 75, 90).
            const int q = (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
            px.insert(px.end(), {static_cast<std::uint8_t>(q * 60), static_cast<std::uint8_t>(255 - q * 60),
                                 static_cast<std::uint8_t>(q * 30), 255});
        }
    }
    return px;
}

TEST(ContextLossSceneTest, StoreTexturesAnAtlasAndAnImageControlComeBackInPlaceAndTheSceneIsUnchanged)
{
    AssetTestRig rig;
    AssetFiles files;
    // Writes an 8 x 8 picture and returns its path. Each use in the scene gets its own file.
    const auto write = [&](const std::string& name) {
        vesk::testing::writeFile(files.dir.path() / name,
                                 native::RqzContainer::write(quarters(8, 8), 8, 8, 1));
        return files.path(name);
    };
    const std::string stored = write("stored.rqz");
    const std::string shown = write("shown.rqz");
    const std::string sheet = write("sheet.rqz");
    // The region from (4, 4) is exactly the lower right quarter, so a wrong offset after the
    // reload changes its colour.
    vesk::testing::writeFile(files.dir.path() / "sheet.xml",
                             vesk::testing::bytesOf(R"(<TextureAtlas imagePath="sheet.png">
  <SubTexture name="lower_right" x="4" y="4" width="4" height="4"/></TextureAtlas>)"));
    CustomImageLoader::installServices(rig.services());

    auto assets = std::make_shared<LayeredAssets>(nullptr, rig.services());
    assets->enqueueWithName(std::filesystem::path(stored), "stored");
    assets->enqueueWithName(std::filesystem::path(sheet), "sheet");
    assets->enqueueWithName(std::filesystem::path(files.path("sheet.xml")), "sheet");
    double progress = 0;
    assets->loadQueue([&](double ratio) { progress = ratio; });
    rig.finish();
    ASSERT_EQ(progress, 1.0);

    auto stage = std::make_shared<engine::Stage>(40, 16);
    auto image = std::make_shared<engine::Image>(assets->getTexture("stored"));
    stage->addChild(image);
    const auto atlas = assets->assetManager().getTextureAtlas("sheet");
    ASSERT_NE(atlas, nullptr);
    const auto atlasTexture = atlas->texture();
    auto piece = std::make_shared<engine::Image>(assets->getTexture("lower_right"));
    piece->setX(32);
    stage->addChild(piece);
    auto control = std::make_shared<CustomImageLoader>();
    control->setX(16);
    stage->addChild(control);
    int completes = 0;
    const auto handle =
        control->addEventListener(CustomImageLoader::COMPLETE, [&](engine::Event&) { ++completes; });
    control->setSource(std::filesystem::path(shown));
    control->validate();
    rig.finish();
    control->validate();
    ASSERT_EQ(completes, 1);
    // Kept to compare identity later: the texture objects must stay the same and be refilled,
    // because images in the scene hold on to them.
    const auto controlTexture = control->image()->texture();
    const engine::Pixels before = rig.gl.renderer->snapshotStage(*stage);

    int restored = 0;
    const auto restoredHandle =
        assets->assetManager().addEventListener("texturesRestored", [&](engine::Event&) { ++restored; });
    // The flag is set before the loss, so work started by it already finds the context gone.
    rig.lost = true;
    rig.gl.renderer->simulateContextLoss();
    control->validate();
    // Files arrive and time passes while the context is away. Neither may lead to a restore or a
    // second complete event.
    rig.loader->deliverOne(rig.errors);
    rig.loader->deliverOne(rig.errors);
    rig.timers.advance(1.0, rig.errors);
    EXPECT_EQ(restored, 0) << "waits for the context";
    EXPECT_EQ(completes, 1);
    // With the context back, finishing the pending work brings exactly one restore and one more
    // complete event.
    rig.lost = false;
    rig.finish();
    control->validate();
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(assets->getTexture("stored"), image->texture());
    EXPECT_EQ(control->image()->texture(), controlTexture);
    EXPECT_EQ(assets->assetManager().getTextureAtlas("sheet")->texture(), atlasTexture);
    EXPECT_EQ(engine::testing::maxChannelDifference(rig.gl.renderer->snapshotStage(*stage), before), 0);
    EXPECT_TRUE(rig.errors.empty());

    control->dispose();
    stage->dispose();
    assets->dispose();
    // The installed services come from the local rig, so they are cleared before it is destroyed.
    CustomImageLoader::installServices({});
}

} // namespace
} // namespace vesk::common
