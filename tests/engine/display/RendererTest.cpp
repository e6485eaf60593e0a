/*
 * Draws scenes through a real GL context and checks pixels, draw calls and recovery from a lost
 * context. FixtureScene puts many drawing features into one picture, which is compared with a
 * stored PNG and with itself after a context loss. The smaller tests build a stage for a single
 * rule and look at chosen pixels or at drawCalls(). Snapshots are RGBA with the top row first,
 * while source pixels are BGRA, so red is byte 2 going in and byte 0 coming out.
 */
#include "engine/display/Renderer.hpp"

#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/GlowFilter.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/MeshBatch.hpp"
#include "engine/display/MeshImage.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/RenderTexture.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TextureAtlas.hpp"

#include "engine/display/GlTestContext.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

namespace vesk::engine {
namespace {

using testing::GlTestContext;
using testing::gradientBgra;
using testing::maxChannelDifference;
using testing::pixelAt;

constexpr float PI = std::numbers::pi_v<float>;

// The fixture scene: every drawing feature once, on a 320 x 320 stage.
struct FixtureScene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(320, 320);
    std::vector<std::uint8_t> source = gradientBgra(64, 64);
    std::shared_ptr<Texture> texture;
    std::shared_ptr<RenderTexture> canvas;

    explicit FixtureScene(Renderer& renderer)
    {
        stage->setColor(0x202830);
        texture = Texture::fromBgra(renderer, source, 64, 64);
        // The callback refers to this scene's own pixels and texture, so the scene must not be
        // moved or destroyed while a context loss can still call it.
        texture->setRestoreCallback([this] { texture->root().uploadBgra(source); });

        auto background = std::make_shared<Quad>(320, 320);
        background->setVertexColor(0, 0x303060);
        background->setVertexColor(1, 0x204060);
        background->setVertexColor(2, 0x402040);
        background->setVertexColor(3, 0x606030);
        stage->addChild(background);

        auto turned = std::make_shared<Image>(texture);
        // Half of 64, so the image turns and grows about its middle, which lands at (70, 70).
        turned->setPivot(32, 32);
        turned->setPosition(70, 70);
        turned->setRotation(PI / 6);
        turned->setScale(1.5f);
        turned->setAlpha(0.8f);
        stage->addChild(turned);

        auto added = std::make_shared<Quad>(80, 40, 0x804020);
        added->setPosition(40, 90);
        // Placed over the turned image: the result depends on what was drawn before it, so the
        // order of the children is part of the golden picture.
        added->setBlendMode(BlendMode::Add);
        stage->addChild(added);

        auto tinted = std::make_shared<Image>(texture);
        tinted->setPosition(150, 20);
        auto matrix = std::make_shared<ColorMatrixFilter>();
        matrix->tint(0xFF0000, 0.6f);
        matrix->adjustBrightness(0.1f);
        tinted->setFilter(matrix);
        stage->addChild(tinted);

        auto mesh = std::make_shared<MeshImage>(texture);
        mesh->setPosition(230, 20);
        // Moving two corners makes the outline uneven, and the colours and alpha set below must
        // blend across it from vertex to vertex.
        mesh->setVertexPosition(1, {80, 10});
        mesh->setVertexPosition(2, {-10, 70});
        mesh->setVertexColor(0, 0xFF8080);
        mesh->setVertexColor(3, 0x8080FF);
        mesh->setVertexAlpha(2, 0.5f);
        stage->addChild(mesh);

        canvas = RenderTexture::create(renderer, 64, 64);
        // Used for the first painting and again after a context loss, so both give the same
        // canvas. It draws the scene's texture, which therefore needs its pixels back before this
        // runs, and it holds the renderer by reference.
        const auto paintCanvas = [this, &renderer] {
            canvas->clear(renderer, 0x004000, 1);
            auto dot = std::make_shared<Quad>(24, 24, 0xFFFF00);
            dot->setPosition(20, 8);
            dot->setRotation(PI / 4);
            canvas->draw(renderer, *dot);
            Image small(texture);
            small.setScale(0.5f);
            canvas->draw(renderer, small, Matrix::translation(4, 30));
        };
        paintCanvas();
        canvas->setRestoreCallback(paintCanvas);
        auto canvasImage = std::make_shared<Image>(canvas);
        canvasImage->setPosition(20, 180);
        stage->addChild(canvasImage);

        auto clipped = std::make_shared<DisplayObjectContainer>();
        clipped->setPosition(110, 170);
        // The clip is in the container's own coordinates, so on the stage it spans x 110 to 170
        // and y 170 to 220. The image inside runs from (-20, -10) to (108, 118) and is cut on all
        // four sides.
        clipped->setClipRect(Rectangle{0, 0, 60, 50});
        auto big = std::make_shared<Image>(texture);
        big->setScale(2);
        big->setPosition(-20, -10);
        clipped->addChild(big);
        stage->addChild(clipped);

        auto multiplied = std::make_shared<Quad>(60, 60, 0x80FF80);
        // Overlaps the lower right part of the clipped image, so multiplying has both that and the
        // background to work on.
        multiplied->setPosition(130, 200);
        multiplied->setBlendMode(BlendMode::Multiply);
        stage->addChild(multiplied);

        auto glowing = std::make_shared<Quad>(50, 20, 0xFFFFFF);
        glowing->setPosition(200, 140);
        glowing->setFilter(std::make_shared<GlowFilter>(GlowFilter::Options{0xFF2040, 1, 4, 4, 2}));
        stage->addChild(glowing);

        auto flat = std::make_shared<DisplayObjectContainer>();
        flat->setPosition(200, 220);
        auto flatA = std::make_shared<Quad>(40, 40, 0x40C0FF);
        auto flatB = std::make_shared<Image>(texture);
        flatB->setPosition(20, 20);
        flatB->setScale(0.75f);
        flat->addChild(flatA);
        flat->addChild(flatB);
        flat->flatten();
        // Turned only after flatten(), so the picture also covers a flattened group that is
        // transformed as a whole.
        flat->setRotation(-PI / 12);
        stage->addChild(flat);
    }
};

std::filesystem::path goldenPath()
{
    return std::filesystem::path(VESK_FIXTURES) / "display" / "fixture_scene.png";
}

TEST(RendererTest, FixtureSceneMatchesGolden)
{
    GlTestContext gl;
    FixtureScene scene(*gl.renderer);
    const Pixels shot = gl.renderer->snapshotStage(*scene.stage);
    // These assertions end the test on a wrong size, before such a picture could be written as the
    // new golden.
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 320);
    // With the variable set, the shot replaces the golden and is then read back, so that run
    // compares the picture with itself.
    if (std::getenv("VESK_UPDATE_GOLDEN")) {
        PngFile::write(goldenPath(), shot);
    }
    const Pixels golden = PngFile::read(goldenPath());
    const int difference = maxChannelDifference(shot, golden);
    // A golden of another size also lands here, as maxChannelDifference() returns 256 for it.
    if (difference > 3) {
        PngFile::write(std::filesystem::temp_directory_path() / "fixture_scene_actual.png", shot);
    }
    EXPECT_LE(difference, 3) << "actual written to the temp directory as fixture_scene_actual.png";
}

TEST(RendererTest, ContextLossRebuildsEveryTextureAndRendersTheSame)
{
    GlTestContext gl;
    FixtureScene scene(*gl.renderer);
    const Pixels before = gl.renderer->snapshotStage(*scene.stage);
    gl.renderer->simulateContextLoss();
    // Asked before anything is drawn again, so the texture must have been made anew during the
    // simulated loss itself.
    EXPECT_NE(scene.texture->root().glName(), 0u);
    const Pixels after = gl.renderer->snapshotStage(*scene.stage);
    EXPECT_LE(maxChannelDifference(before, after), 1);
}

TEST(RendererTest, LostTextureWithoutRestoreCallbackIsEmptyNotBroken)
{
    GlTestContext gl;
    auto stage = std::make_shared<Stage>(16, 16);
    auto pixels = gradientBgra(16, 16);
    stage->addChild(std::make_shared<Image>(Texture::fromBgra(*gl.renderer, pixels, 16, 16)));
    gl.renderer->simulateContextLoss();
    const Pixels shot = gl.renderer->snapshotStage(*stage);
    // The gradient has red 136 and full alpha at (8, 8), from 255 * 8 / 15. After the loss only
    // the black, opaque stage is left there.
    EXPECT_EQ(pixelAt(shot, 8, 8)[3], 255);
    EXPECT_EQ(pixelAt(shot, 8, 8)[0], 0);
}

TEST(RendererTest, UploadPremultipliesStraightBgra)
{
    GlTestContext gl;
    // One pixel: blue 0, green 0, red 255, alpha 128, over a black stage.
    const std::vector<std::uint8_t> bgra = {0, 0, 255, 128};
    auto stage = std::make_shared<Stage>(1, 1);
    stage->addChild(std::make_shared<Image>(Texture::fromBgra(*gl.renderer, bgra, 1, 1)));
    const Pixels shot = gl.renderer->snapshotStage(*stage);
    // Premultiplying turns red 255 at alpha 128 into 255 * 128 / 255 = 128, and over black that is
    // the final value.
    EXPECT_NEAR(pixelAt(shot, 0, 0)[0], 128, 1);
    EXPECT_EQ(pixelAt(shot, 0, 0)[1], 0);
    EXPECT_EQ(pixelAt(shot, 0, 0)[2], 0);
}

std::string atlasXml()
{
    return R"(<TextureAtlas imagePath="a.png">
  <SubTexture name="a" x="0" y="0" width="32" height="32"/>
  <SubTexture name="b" x="32" y="0" width="32" height="32"/>
  <SubTexture name="c" x="0" y="32" width="32" height="32"/>
  <SubTexture name="d" x="32" y="32" width="32" height="32"/>
</TextureAtlas>)";
}

TEST(RendererTest, ThousandImagesOfOneAtlasTakeOneDrawCall)
{
    GlTestContext gl;
    auto source = gradientBgra(64, 64);
    const TextureAtlas atlas(Texture::fromBgra(*gl.renderer, source, 64, 64), atlasXml());
    auto stage = std::make_shared<Stage>();
    const auto regions = atlas.textures();
    ASSERT_EQ(regions.size(), 4u);
    for (int i = 0; i < 1000; ++i) {
        // The four regions are parts of one texture, so going round them does not break the batch;
        // nor do the differing positions, turns and alphas below.
        auto image = std::make_shared<Image>(regions[static_cast<std::size_t>(i) % 4]);
        image->setPosition(static_cast<float>((i * 37) % 600), static_cast<float>((i * 91) % 1100));
        image->setRotation(static_cast<float>(i) * 0.1f);
        image->setAlpha(0.5f + static_cast<float>(i % 5) / 10);
        stage->addChild(image);
    }
    gl.renderer->renderStage(*stage, 640, 1136);
    EXPECT_LE(gl.renderer->drawCalls(), 3);
    EXPECT_EQ(gl.renderer->drawCalls(), 1);
}

TEST(RendererTest, BatchBreaksOnBlendModeTextureAndClip)
{
    GlTestContext gl;
    auto stage = std::make_shared<Stage>();
    for (int i = 0; i < 4; ++i) {
        auto quad = std::make_shared<Quad>(10, 10);
        // Normal and Add take turns, so no quad can join the one before it: four quads, four
        // calls.
        quad->setBlendMode(i % 2 ? BlendMode::Add : BlendMode::Normal);
        stage->addChild(quad);
    }
    gl.renderer->renderStage(*stage, 640, 1136);
    EXPECT_EQ(gl.renderer->drawCalls(), 4);

    auto clipped = std::make_shared<DisplayObjectContainer>();
    clipped->setClipRect(Rectangle{0, 0, 5, 5});
    clipped->addChild(std::make_shared<Quad>(10, 10));
    stage->addChild(clipped);
    // Same blend mode as the clipped quad before it, so it is the end of the clip that forces this
    // last call.
    stage->addChild(std::make_shared<Quad>(10, 10));
    gl.renderer->renderStage(*stage, 640, 1136);
    // The count starts again with each renderStage(): 4 for the alternating quads, 1 for the
    // clipped one and 1 for the one after it.
    EXPECT_EQ(gl.renderer->drawCalls(), 6);
}

TEST(RendererTest, MeshBatchDrawsManyCopiesInOneCall)
{
    GlTestContext gl;
    auto pixels = gradientBgra(16, 8);
    const Image brush(Texture::fromBgra(*gl.renderer, pixels, 16, 8));
    auto batch = std::make_shared<MeshBatch>();
    for (int i = 0; i < 200; ++i) {
        // Each copy gets its own matrix; the brush is only a template and is never added to the
        // stage.
        Matrix m = Matrix::rotation(static_cast<float>(i) * 0.05f);
        m.tx = static_cast<float>(i * 3);
        m.ty = 100;
        batch->addImage(brush, m);
    }
    EXPECT_EQ(batch->numQuads(), 200u);
    auto stage = std::make_shared<Stage>();
    stage->addChild(batch);
    gl.renderer->renderStage(*stage, 640, 1136);
    EXPECT_EQ(gl.renderer->drawCalls(), 1);

    auto otherPixels = gradientBgra(4, 4);
    const Image other(Texture::fromBgra(*gl.renderer, otherPixels, 4, 4));
    // A batch holds quads of a single texture, so an image with another one is refused.
    EXPECT_THROW(batch->addImage(other), Error);
}

TEST(RendererTest, ClipRectHidesChildPixelsOutsideIt)
{
    GlTestContext gl;
    auto stage = std::make_shared<Stage>(40, 40);
    auto box = std::make_shared<DisplayObjectContainer>();
    box->setPosition(10, 10);
    // On the stage the clip covers 10 to 20 on both axes, while the quad alone would reach 40.
    box->setClipRect(Rectangle{0, 0, 10, 10});
    box->addChild(std::make_shared<Quad>(30, 30, 0xFFFFFF));
    stage->addChild(box);
    const Pixels shot = gl.renderer->snapshotStage(*stage);
    EXPECT_EQ(pixelAt(shot, 15, 15)[0], 255);
    // This point and the next lie inside the quad but right of and below the clip, so they would
    // be white without it.
    EXPECT_EQ(pixelAt(shot, 25, 15)[0], 0);
    EXPECT_EQ(pixelAt(shot, 15, 25)[0], 0);
    EXPECT_EQ(pixelAt(shot, 5, 5)[0], 0);
}

TEST(RendererTest, ColorMatrixHelpersChangePixels)
{
    GlTestContext gl;
    struct Case {
        const char* what;
        std::function<void(ColorMatrixFilter&)> apply;
        std::array<int, 3> expected;
    };
    const Case cases[] = {
        {"identity", [](ColorMatrixFilter&) {}, {200, 100, 50}},
        {"brightness -1 is black", [](ColorMatrixFilter& f) { f.adjustBrightness(-1); }, {0, 0, 0}},
        {"brightness 1 is white", [](ColorMatrixFilter& f) { f.adjustBrightness(1); }, {255, 255, 255}},
        {"saturation -1 is grey", [](ColorMatrixFilter& f) { f.adjustSaturation(-1); }, {124, 124, 124}},
        {"red offset", [](ColorMatrixFilter& f) { f.adjustOffsets(40, 0, 0); }, {240, 100, 50}},
        {"full tint toward blue", [](ColorMatrixFilter& f) { f.tint(0x0000FF, 1); }, {0, 0, 124}},
    };
    for (const auto& c : cases) {
        auto stage = std::make_shared<Stage>(4, 4);
        // The hex colour is (200, 100, 50), the values the identity case expects back.
        auto quad = std::make_shared<Quad>(4, 4, 0xC86432);
        auto filter = std::make_shared<ColorMatrixFilter>();
        c.apply(*filter);
        quad->setFilter(filter);
        stage->addChild(quad);
        const Pixels shot = gl.renderer->snapshotStage(*stage);
        for (std::size_t ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(pixelAt(shot, 2, 2)[ch], c.expected[ch], 2) << c.what << " channel " << ch;
        }
    }
}

TEST(RendererTest, GlowDrawsAroundTheShapeOnly)
{
    GlTestContext gl;
    auto stage = std::make_shared<Stage>(40, 40);
    // Black on a black stage, so any red in the picture comes from the glow.
    auto quad = std::make_shared<Quad>(10, 10, 0x000000);
    quad->setPosition(15, 15);
    quad->setFilter(std::make_shared<GlowFilter>(GlowFilter::Options{0xFF0000, 1, 4, 4, 4}));
    stage->addChild(quad);
    const Pixels shot = gl.renderer->snapshotStage(*stage);
    EXPECT_EQ(pixelAt(shot, 20, 20)[0], 0);  // the black quad itself, on top
    // The quad starts at x = 15, so this point is two pixels outside it, within reach of the blur
    // of 4.
    EXPECT_GT(pixelAt(shot, 13, 20)[0], 60); // glow next to it
    EXPECT_EQ(pixelAt(shot, 2, 2)[0], 0);    // nothing far away
}

TEST(RendererTest, SnapshotOfOneObjectIsCroppedToItsBounds)
{
    GlTestContext gl;
    auto stage = std::make_shared<Stage>();
    auto quad = std::make_shared<Quad>(30, 20, 0x00FF00);
    // From 100.5 to 130.5 the quad touches the pixel columns 100 to 130. The crop goes out to
    // whole pixels, so it is 31 wide and not 30; the height stays 20.
    quad->setPosition(100.5f, 50);
    stage->addChild(quad);
    const Pixels shot = gl.renderer->snapshot(*quad);
    EXPECT_EQ(shot.width, 31);
    EXPECT_EQ(shot.height, 20);
    EXPECT_EQ(pixelAt(shot, 10, 10)[1], 255);
    EXPECT_EQ(pixelAt(shot, 10, 10)[3], 255);
}

} // namespace
} // namespace vesk::engine
