/*
 * Checks texture creation, atlas parsing and image geometry against textures uploaded in a small
 * GL test context. Sizes passed to the upload and numbers in the atlas XML are pixels, while
 * widths, regions and image bounds come back in points, that is pixels divided by the texture's
 * scale. Each test creates the context first, so it outlives the textures made after it.
 */
#include "engine/display/Texture.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/MeshImage.hpp"
#include "engine/display/TextureAtlas.hpp"
#include "engine/display/TextureError.hpp"

#include "engine/display/GlTestContext.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

using testing::GlTestContext;

TEST(TextureTest, BadSizesAndShortPixelsThrow)
{
    GlTestContext gl(64, 64);
    Renderer& r = *gl.renderer;
    // Four bytes per pixel make 1024 bytes, exactly enough for 16 x 16. The last two cases miss by
    // little: 1023 bytes for 16 x 16, and 1024 where 16 x 17 needs 1088.
    const std::vector<std::uint8_t> pixels(16 * 16 * 4);
    const int max = r.maxTextureSize();
    struct Case {
        const char* what;
        int w, h;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"zero width", 0, 16, pixels.size()},
        {"zero height", 16, 0, pixels.size()},
        {"negative", -4, 16, pixels.size()},
        {"above maximum", max + 1, 1, pixels.size()},
        {"pixels one byte short", 16, 16, pixels.size() - 1},
        {"pixels for fewer rows", 16, 17, pixels.size()},
    };
    for (const auto& c : cases) {
        EXPECT_THROW((void)Texture::fromBgra(r, std::span(pixels).first(c.bytes), c.w, c.h), TextureError)
            << c.what;
    }
    auto ok = Texture::fromBgra(r, pixels, 16, 16);
    // A later upload is held to the size the texture was created with, so 100 bytes are refused
    // here too.
    EXPECT_THROW(ok->root().uploadBgra(std::span(pixels).first(100)), TextureError);
}

TEST(TextureTest, ScaleGivesSizeInPoints)
{
    GlTestContext gl(64, 64);
    const std::vector<std::uint8_t> pixels(40 * 20 * 4, 255);
    const auto t = Texture::fromBgra(*gl.renderer, pixels, 40, 20, 2);
    EXPECT_FLOAT_EQ(t->width(), 20);
    EXPECT_FLOAT_EQ(t->height(), 10);
    EXPECT_EQ(t->root().pixelWidth(), 40);
}

TEST(TextureTest, AtlasRegionsFramesAndNestedViews)
{
    GlTestContext gl(64, 64);
    const std::vector<std::uint8_t> pixels(128 * 64 * 4, 255);
    const auto sheet = Texture::fromBgra(*gl.renderer, pixels, 128, 64, 2);
    const TextureAtlas atlas(sheet, R"(<?xml version="1.0"?>
<TextureAtlas imagePath="sheet.png">
  <SubTexture name="walk_1" x="0" y="0" width="32" height="32"/>
  <SubTexture name="walk_0" x="64" y="0" width="32" height="16" frameX="-4" frameY="-8" frameWidth="40" frameHeight="40"/>
  <SubTexture name="idle" x="96" y="32" width="32" height="32"/>
</TextureAtlas>)");
    // The names come back sorted, not in document order: the XML lists walk_1 first.
    EXPECT_EQ(atlas.names("walk_"), (std::vector<std::string>{"walk_0", "walk_1"}));
    EXPECT_EQ(atlas.texture("missing"), nullptr);
    const auto trimmed = atlas.texture("walk_0");
    EXPECT_FLOAT_EQ(trimmed->width(), 20); // frame, in points
    // The region is the packed area in points: x 64 / 2 = 32, size 32 x 16 halved to 16 x 8. The
    // width above is that of the untrimmed frame, 40 / 2 = 20.
    EXPECT_EQ(trimmed->region(), (Rectangle{32, 0, 16, 8}));
    // The corner (1, 1) maps to the end of the region, not of the frame. On a sheet of 64 x 32
    // points that is (32 + 16) / 64 = 0.75 and (0 + 8) / 32 = 0.25.
    const Point uv = trimmed->rootUv({1, 1});
    EXPECT_FLOAT_EQ(uv.x, 0.75f);
    EXPECT_FLOAT_EQ(uv.y, 0.25f);

    const Image image(trimmed);
    EXPECT_EQ(image.bounds(), (Rectangle{0, 0, 20, 20}));
    // A negative frame offset pushes the drawn corner inwards: -4 and -8 pixels become 2 and 4
    // points, while the bounds keep the full frame.
    EXPECT_EQ(image.vertexPosition(0), (Point{2, 4}));

    const auto nested = Texture::fromTexture(atlas.texture("idle"), {4, 4, 8, 8});
    // A view of a view is resolved to the root texture: idle starts at (48, 16) in points, and
    // adding (4, 4) gives (52, 20).
    EXPECT_EQ(nested->region(), (Rectangle{52, 20, 8, 8}));
}

TEST(TextureTest, BadAtlasXmlThrows)
{
    GlTestContext gl(64, 64);
    const std::vector<std::uint8_t> pixels(32 * 32 * 4, 255);
    const auto sheet = Texture::fromBgra(*gl.renderer, pixels, 32, 32);
    // In order: a tag cut short, an empty document, a wrong root element, a region wider than the
    // 32-pixel sheet, a negative position and a position that is not a number.
    const char* bad[] = {
        "<TextureAtlas><SubTexture name=\"a\"",
        "",
        "<font><SubTexture name=\"a\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></font>",
        "<TextureAtlas><SubTexture name=\"a\" x=\"0\" y=\"0\" width=\"64\" height=\"1\"/></TextureAtlas>",
        "<TextureAtlas><SubTexture name=\"a\" x=\"-1\" y=\"0\" width=\"4\" height=\"1\"/></TextureAtlas>",
        "<TextureAtlas><SubTexture name=\"a\" x=\"zz\" y=\"0\" width=\"4\" height=\"1\"/></TextureAtlas>",
    };
    for (const char* xml : bad) {
        EXPECT_THROW(TextureAtlas(sheet, xml), TextureError) << xml;
    }
}

TEST(TextureTest, DistortedMeshImageIsHitByItsShape)
{
    GlTestContext gl(64, 64);
    const std::vector<std::uint8_t> pixels(10 * 10 * 4, 255);
    auto mesh = std::make_shared<MeshImage>(Texture::fromBgra(*gl.renderer, pixels, 10, 10));
    EXPECT_EQ(mesh->hitTest({9, 1}), mesh.get());
    // The right edge now runs from (2, 0) to (10, 10) and crosses y = 1 at x = 2.8. So (9, 1)
    // falls outside although it lies within the old rectangle, and (1, 1) stays inside.
    mesh->setVertexPosition(1, {2, 0}); // top-right corner pulled in: a triangle-ish shape
    EXPECT_EQ(mesh->hitTest({9, 1}), nullptr);
    EXPECT_EQ(mesh->hitTest({1, 1}), mesh.get());
    mesh->resetVertices();
    EXPECT_EQ(mesh->hitTest({9, 1}), mesh.get());
}

} // namespace
} // namespace vesk::engine
