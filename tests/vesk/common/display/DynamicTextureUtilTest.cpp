/*
 * Renders single animation parts into textures and reads the pixels back, using tiny projects
 * built in memory so that the expected colours can be worked out by hand. The fixture turns cell
 * maps and animation text into two projects and hands them to fake assets, from which the
 * generators fetch them by id. Tests then compare positions and colours in the texture with the
 * numbers given in the fixture.
 */
#include "vesk/common/display/DynamicTextureUtil.hpp"

#include "SmallProject.hpp"
#include "vesk/common/display/Projects.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/RenderTexture.hpp"
#include "support/FakeAssets.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

using testing::partAnimeXml;
using testing::partXml;

// Cell pixels: a grey 40 x 20 row with a black top-left corner, a blue 60 x 20 row and a red mark.
std::uint32_t cellColorAt(int x, int y)
{
    // The black corner marks the cell's origin: a shifted or clipped part would show grey at 0, 0.
    // The colour bands run past the cell edges, so only the cell rectangles limit what a part
    // shows.
    if (y < 20) {
        return x < 3 && y < 3 ? 0xFF000000 : 0xFF808080;
    }
    if (x < 60) {
        return 0xFF0000C0;
    }
    return 0xFFFF0000;
}

class DynamicTextureUtilTest : public ::testing::Test {
protected:
    DynamicTextureUtilTest()
    {
        // The numbers are x, y, width and height, and match the bands of cellColorAt: the mark
        // starts at 60, 20, where blue turns to red.
        const std::string cells = testing::cellMapXml(
            {{"row", 0, 0, 40, 20}, {"friend_row", 0, 20, 60, 20}, {"mark", 60, 20, 10, 10}});
        // Each part sits away from the canvas centre, so only the offset rule puts it at 0, 0.
        const std::string items = testing::packXml(
            "common_3_2", "common_select_item", 4,
            partXml("root", 0, -1, "null") + partXml("common_item_select_btn", 1, 0),
            partAnimeXml("root", "", 0, 0) + partAnimeXml("common_item_select_btn", "row", 30, -40), {},
            "300 200");
        // The mark is placed at -30 and the row at -50, both at height 20, which puts the mark's
        // centre 20 to the right of the row's.
        const std::string friends = testing::packXml(
            "friend", "f_list_scroll_1", 4,
            partXml("root", 0, -1, "null") + partXml("friend_btn", 1, 0) + partXml("friend_mark", 2, 0),
            partAnimeXml("root", "", 0, 0) + partAnimeXml("friend_btn", "friend_row", -50, 20) +
                partAnimeXml("friend_mark", "mark", -30, 20));
        IAssets::ProjectMap projects;
        projects[Projects::COMMON_3_2().id] =
            testing::smallProject(*gl.renderer, {items}, cells, 72, 40, cellColorAt);
        projects[Projects::FRIEND().id] =
            testing::smallProject(*gl.renderer, {friends}, cells, 72, 40, cellColorAt);
        assets->addAllProject(projects);
    }

    // Draws the texture through an image at its own size, so pixel 0, 0 of the result is the
    // texture's top-left corner.
    engine::Pixels readBack(const std::shared_ptr<engine::Texture>& texture)
    {
        engine::Image image(texture);
        return gl.renderer->snapshot(image);
    }

    // Packs the colour as 0xRRGGBB and leaves out alpha, so expected values are written without
    // it.
    static std::uint32_t rgbAt(const engine::Pixels& p, int x, int y)
    {
        const auto px = engine::testing::pixelAt(p, x, y);
        return (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
    }

    engine::testing::GlTestContext gl{256, 256};
    engine::Juggler juggler;
    // Holds plain pointers to the juggler and the renderer, which is why it is declared after both
    // and destroyed before them.
    sspjplayer::AnimePlayerContext context{&juggler, gl.renderer.get()};
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
};

// The part sits at 30, -40 in its animation, and that offset must be gone in the texture.
TEST_F(DynamicTextureUtilTest, ItemBackgroundIsThePartAtTheOriginOfItsOwnTexture)
{
    const auto first = DynamicTextureUtil::generateItemListBG(context, *assets, 40, 20);
    const auto second = DynamicTextureUtil::generateItemListBG(context, *assets, 40, 20);
    ASSERT_TRUE(first);
    // Two equal calls give two textures, so a caller may dispose its own without touching
    // another's; only the pixels are the same.
    EXPECT_NE(first, second);
    const engine::Pixels pixels = readBack(first);
    ASSERT_EQ(pixels.width, 40);
    ASSERT_EQ(pixels.height, 20);
    EXPECT_EQ(rgbAt(pixels, 0, 0), 0x000000U);
    EXPECT_EQ(rgbAt(pixels, 4, 4), 0x808080U);
    // The last pixel of a 40 x 20 texture, showing that the row fills it to the far corner.
    EXPECT_EQ(rgbAt(pixels, 39, 19), 0x808080U);
    EXPECT_EQ(engine::testing::maxChannelDifference(pixels, readBack(second)), 0);
    // A player left running would still be registered here and would go on being advanced.
    EXPECT_EQ(juggler.size(), 0U) << "the player is disposed";
}

// The part table overrides visibility by part name for a single call; the row itself must look the
// same either way.
TEST_F(DynamicTextureUtilTest, HidingTheFriendMarkChangesOnlyItsRectangle)
{
    auto hidden = std::make_shared<sspjplayer::PartConfigTable>();
    auto mark = std::make_shared<sspjplayer::PartConfig>();
    mark->visible = false;
    (*hidden)["friend_mark"] = mark;
    const engine::Pixels with = readBack(DynamicTextureUtil::generateFriendListBG(context, *assets, 60, 20));
    const engine::Pixels without = readBack(DynamicTextureUtil::generateFriendListBG(
        context, *assets, 60, 20, sspjplayer::AnimePlayerConfig{hidden}));
    ASSERT_EQ(with.width, 60);
    // The mark's centre lies 20 to the right of the row's centre: x 45..55, y 5..15.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The row's centre is x 30, so the mark's is 50; being 10 wide, it covers 45 to 54.
            // The upper bounds are exclusive.
            const bool inMark = x >= 45 && x < 55 && y >= 5 && y < 15;
            EXPECT_EQ(rgbAt(with, x, y), inMark ? 0xFF0000U : 0x0000C0U) << x << "," << y;
            // With the mark hidden, the row's blue shows in its place instead of a hole.
            EXPECT_EQ(rgbAt(without, x, y), 0x0000C0U) << x << "," << y;
        }
    }
}

// Unlike the list backgrounds, the placeholder is shared: asking again with the same renderer
// gives the same object.
TEST_F(DynamicTextureUtilTest, ThumbnailPlaceholderIsOneRedTexture)
{
    const auto placeholder = DynamicTextureUtil::getItemThumbnailLoadingTexture(*gl.renderer);
    EXPECT_EQ(DynamicTextureUtil::getItemThumbnailLoadingTexture(*gl.renderer), placeholder);
    const engine::Pixels pixels = readBack(placeholder);
    EXPECT_EQ(pixels.width, 128);
    EXPECT_EQ(rgbAt(pixels, 64, 64), 0xFF0000U);
}

// Both gaps end in an engine error instead of an empty texture: first no projects at all, then a
// known project and animation with an unknown part name.
TEST_F(DynamicTextureUtilTest, AMissingProjectOrPartFails)
{
    auto empty =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    EXPECT_THROW((void)DynamicTextureUtil::generateItemListBG(context, *empty, 40, 20), engine::Error);
    EXPECT_THROW((void)DynamicTextureUtil::renderPart(context, *assets, Projects::FRIEND().id,
                                                      "f_list_scroll_1", "no_such_part", 10, 10,
                                                      std::nullopt),
                 engine::Error);
}

} // namespace
} // namespace vesk::common
