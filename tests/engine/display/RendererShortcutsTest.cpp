/*
 * Checks that the renderer's faster paths give the right picture: unblended texels on whole
 * pixels, opaque quads next to translucent ones, and separate programs for white batches. Most
 * checks read a snapshot of a 64 x 64 stage; some also draw to the window and read it back or
 * snapshot again. The one-pixel checker makes blending visible, since a mix of neighbours is
 * neither black nor white.
 */
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"

#include "engine/display/GlTestContext.hpp"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <tuple>

namespace vesk::engine {
namespace {

using testing::GlTestContext;

constexpr int SIZE = 64;

// Opaque black and white pixels in a one-pixel checker: any blending of neighbours shows as grey.
std::vector<std::uint8_t> checkerBgra(int w, int h)
{
    // Filling with 255 sets the alpha as well; the loop below writes only the three colour bytes.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4), 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto i = static_cast<std::size_t>((y * w + x) * 4);
            const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
            px[i] = px[i + 1] = px[i + 2] = v;
        }
    }
    return px;
}

// Whether every channel is 0 or 255, and how many pixels are white.
std::pair<bool, int> sharpness(const std::vector<std::uint8_t>& rgba)
{
    bool sharp = true;
    int white = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // Looks at three bytes of the four, leaving alpha out.
        sharp = sharp && std::all_of(rgba.begin() + static_cast<std::ptrdiff_t>(i),
                                     rgba.begin() + static_cast<std::ptrdiff_t>(i + 3),
                                     [](std::uint8_t c) { return c == 0 || c == 255; });
        // Red alone is enough, as the checker's three colour channels are equal. The stage around
        // the image is black and adds nothing to the count.
        white += rgba[i] == 255 ? 1 : 0;
    }
    return {sharp, white};
}

struct Placement {
    std::string name;
    std::function<void(Image&)> place;
    // One texel on one whole pixel: the checker shows as it is.
    bool sharp;
};

TEST(RendererShortcutsTest, TexelsOnWholePixelsShowAsTheyAreAndOthersBlend)
{
    const std::vector<Placement> placements = {
        {"whole pixels", [](Image& i) { i.setPosition(10, 12); }, true},
        {"mirrored on whole pixels",
         [](Image& i) {
             // Mirroring runs the 9-pixel-wide cell leftwards from its position, so it covers x
             // from 21 to 30 and still falls on whole pixels.
             i.setPosition(30, 12);
             i.setScaleX(-1);
         },
         true},
        {"upside down on whole pixels",
         [](Image& i) {
             i.setPosition(10, 40);
             i.setScaleY(-1);
         },
         true},
        {"half a pixel across", [](Image& i) { i.setPosition(10.5f, 12); }, false},
        {"half a pixel down", [](Image& i) { i.setPosition(10, 12.5f); }, false},
        {"a tenth of a pixel across", [](Image& i) { i.setPosition(10.1f, 12); }, false},
        {"one and a half times as large", [](Image& i) { i.setScale(1.5f); }, false},
        {"turned", [](Image& i) { i.setRotation(0.3f); }, false},
    };
    GlTestContext gl(SIZE, SIZE);
    Renderer& renderer = *gl.renderer;
    const std::vector<std::uint8_t> pixels = checkerBgra(16, 16);
    // The cell cut from this starts at texel (3, 1). As 3 + 1 is even, its corner is white, and of
    // its 63 texels 32 are white and 31 black.
    const auto atlas = Texture::fromBgra(renderer, pixels, 16, 16);
    // A region at an odd texel of a larger texture, as an atlas cell is.
    const auto cell = Texture::fromTexture(atlas, {3, 1, 9, 7});
    for (const Placement& placement : placements) {
        SCOPED_TRACE(placement.name);
        auto stage = std::make_shared<Stage>(SIZE, SIZE);
        auto image = std::make_shared<Image>(cell);
        placement.place(*image);
        stage->addChild(image);

        const Pixels shot = renderer.snapshotStage(*stage);
        const auto [sharp, white] = sharpness(shot.rgba);
        EXPECT_EQ(sharp, placement.sharp);
        if (placement.sharp) {
            EXPECT_EQ(white, 32) << "the 9 x 7 cell's white texels";
        }

        // The window's framebuffer runs bottom up.
        renderer.renderStage(*stage, SIZE, SIZE);
        std::vector<std::uint8_t> screen(SIZE * SIZE * 4);
        // Reads the frame just drawn. Rows of 64 four-byte pixels need no padding, so the buffer
        // is exactly as large as the image.
        glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
        // The rows need no flipping, because neither the sharpness nor the number of white pixels
        // depends on their order.
        EXPECT_EQ(sharpness(screen), sharpness(shot.rgba)) << "on the window";
    }
}

TEST(RendererShortcutsTest, OpaqueQuadsCoverWhatIsUnderThemAndTheRestStillBlends)
{
    GlTestContext gl(SIZE, SIZE);
    auto stage = std::make_shared<Stage>(SIZE, SIZE);
    auto under = std::make_shared<Quad>(40, 40, 0xFF0000);
    stage->addChild(under);
    auto opaque = std::make_shared<Quad>(10, 10, 0x3366CC);
    opaque->setPosition(2, 2);
    stage->addChild(opaque);
    auto translucent = std::make_shared<Quad>(10, 10, 0x0000FF);
    translucent->setPosition(20, 2);
    translucent->setAlpha(0.5f);
    stage->addChild(translucent);
    const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    auto image = std::make_shared<Image>(Texture::fromBgra(*gl.renderer, white, 4, 4));
    image->setPosition(2, 20);
    image->setAlpha(0.5f);
    stage->addChild(image);

    const Pixels shot = gl.renderer->snapshotStage(*stage);
    const auto rgb = [&](int x, int y) {
        const auto p = testing::pixelAt(shot, x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Exact, since an opaque quad leaves nothing of the red beneath it.
    EXPECT_EQ(rgb(5, 5), (std::array<int, 3>{0x33, 0x66, 0xCC}));
    // Half blue over red gives 255 / 2, about 128, in red and blue. Half white over red keeps red
    // at 255 and lifts green and blue to 128. The tolerance of 1 allows for rounding.
    for (const auto& [at, expected] : {std::pair{rgb(25, 5), std::array<int, 3>{128, 0, 128}},
                                       std::pair{rgb(4, 22), std::array<int, 3>{255, 128, 128}}}) {
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(at[c], expected[c], 1) << c;
        }
    }
}

// The first frame draws white batches with the basic program, later frames with the white one.
TEST(RendererShortcutsTest, WhiteBatchesLookTheSameOnTheFirstFrameAndAfter)
{
    GlTestContext gl(SIZE, SIZE);
    const std::vector<std::uint8_t> pixels = testing::gradientBgra(16, 16);
    // This texture keeps straight alpha, while fromBgra() below gives a premultiplied one. The
    // upload comes before the move into a Texture, which leaves the pointer empty.
    auto straight = ConcreteTexture::create(*gl.renderer, 16, 16, 1, false);
    straight->uploadBgra(pixels);
    const auto premultiplied = Texture::fromBgra(*gl.renderer, pixels, 16, 16);
    const auto unconverted = std::make_shared<Texture>(std::move(straight));
    // Each its own batch: sampled nearest on whole pixels, linear between them.
    auto stage = std::make_shared<Stage>(SIZE, SIZE);
    // Each texture appears once on whole pixels and once between them, which covers all four
    // pairs. Alternating the textures keeps neighbours from sharing a batch.
    for (const auto& [texture, x, y] : {std::tuple{premultiplied, 2.0f, 2.0f},
                                        {unconverted, 22.5f, 2.25f},
                                        {premultiplied, 42.5f, 2.5f},
                                        {unconverted, 2.0f, 32.0f}}) {
        auto image = std::make_shared<Image>(texture);
        image->setPosition(x, y);
        stage->addChild(image);
    }

    const Pixels first = gl.renderer->snapshotStage(*stage);
    // A frame to the window in between, so that the second snapshot counts as one of the later
    // frames.
    gl.renderer->renderStage(*stage, SIZE, SIZE);
    const Pixels later = gl.renderer->snapshotStage(*stage);
    EXPECT_EQ(first.rgba, later.rgba);
}

} // namespace
} // namespace vesk::engine
