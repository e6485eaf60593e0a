/*
 * Draws small filtered scenes and checks both the pictures and the renderer's counters, to show
 * when a filter's offscreen pass is kept and when it is drawn anew. GlowingGroup nests one
 * filtered group in another, so a count of 0, 1 or 2 tells which passes ran. InkInBox compares a
 * pass over a sparse group with one over its full layout box. A first draw fills the cache; the
 * counts of interest come from the draw after it.
 */
#include "engine/display/gl/FilterCache.hpp"

#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/GlowFilter.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"

#include "engine/display/GlTestContext.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vesk::engine {
namespace {

using testing::GlTestContext;
using testing::gradientBgra;
using testing::maxChannelDifference;

// A glowing group of a quad, an image and a colour-matrixed inner group, on a 96 x 96 stage.
struct GlowingGroup {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(96, 96);
    std::vector<std::uint8_t> pixels = gradientBgra(16, 16);
    std::shared_ptr<Texture> texture;
    std::shared_ptr<DisplayObjectContainer> group = std::make_shared<DisplayObjectContainer>();
    std::shared_ptr<Quad> quad = std::make_shared<Quad>(20, 10, 0x4080FF);
    std::shared_ptr<Image> image;
    std::shared_ptr<DisplayObjectContainer> inner = std::make_shared<DisplayObjectContainer>();
    std::shared_ptr<Quad> innerQuad = std::make_shared<Quad>(8, 8, 0xFFFFFF);

    explicit GlowingGroup(Renderer& renderer)
    {
        texture = Texture::fromBgra(renderer, pixels, 16, 16);
        // Captures this, so the scene has to stay at its address while the texture can still call
        // back. It reads pixels at call time and so restores whatever they hold by then.
        texture->setRestoreCallback([this] { texture->root().uploadBgra(pixels); });
        image = std::make_shared<Image>(texture);
        image->setPosition(4, 12);
        auto tint = std::make_shared<ColorMatrixFilter>();
        tint->tint(0x00FF00, 0.8f);
        inner->setFilter(tint);
        inner->setPosition(24, 4);
        inner->addChild(innerQuad);
        group->addChild(quad);
        group->addChild(image);
        group->addChild(inner);
        group->setPosition(30, 30);
        group->setFilter(std::make_shared<GlowFilter>(GlowFilter::Options{0xFF2040, 1, 4, 4, 2}));
        stage->addChild(group);
    }
};

Pixels draw(Renderer& renderer, GlowingGroup& scene)
{
    // Each draw starts a new count, so filterRedraws() afterwards speaks of this frame alone.
    renderer.resetDrawCalls();
    return renderer.snapshotStage(*scene.stage);
}

struct Change {
    std::string name;
    std::function<void(GlowingGroup&)> apply;
    // Offscreen passes drawn anew on the next frame: the group's and the inner group's.
    int redraws;
};

TEST(FilterCacheTest, PassIsDrawnAgainOnlyWhenItsDrawingChanges)
{
    const std::vector<Change> changes = {
        {"nothing", [](GlowingGroup&) {}, 0},
        {"alpha of the filtered group", [](GlowingGroup& s) { s.group->setAlpha(0.5f); }, 0},
        {"glow colour on the same filter",
         [](GlowingGroup& s) {
             // Only the colour differs from the constructor's options. It is applied when the
             // finished pass is put on the stage, so the cached pass still serves.
             static_cast<GlowFilter&>(*s.group->filter()).setOptions({0x20FF40, 1, 4, 4, 2});
         },
         0},
        {"a whole-pixel move", [](GlowingGroup& s) { s.group->setPosition(33, 28); }, 0},
        {"a child's colour", [](GlowingGroup& s) { s.quad->setColor(0xFF0000); }, 1},
        {"a child moves half a pixel", [](GlowingGroup& s) { s.image->setX(4.5f); }, 1},
        {"a child hidden", [](GlowingGroup& s) { s.image->setVisible(false); }, 1},
        {"a child added", [](GlowingGroup& s) { s.group->addChild(std::make_shared<Quad>(4, 4)); }, 1},
        {"new pixels in a child's texture",
         [](GlowingGroup& s) {
             s.pixels.assign(s.pixels.size(), 0xFF);
             s.texture->root().uploadBgra(s.pixels);
         },
         1},
        {"the blur",
         [](GlowingGroup& s) {
             // The blur goes from 4 by 4 to 6 by 2, with the same colour. This does need a new
             // pass, unlike the colour change above.
             static_cast<GlowFilter&>(*s.group->filter()).setOptions({0xFF2040, 1, 6, 2, 2});
         },
         1},
        {"a new filter",
         [](GlowingGroup& s) {
             // The options equal the old ones, yet the outer pass is drawn again because the
             // filter is another object. The inner group's pass is kept, hence 1 and not 2.
             s.group->setFilter(std::make_shared<GlowFilter>(GlowFilter::Options{0xFF2040, 1, 4, 4, 2}));
         },
         1},
        {"the inner group's content", [](GlowingGroup& s) { s.innerQuad->setColor(0x0000FF); }, 2},
        {"the scale of the group", [](GlowingGroup& s) { s.group->setScale(1.25f); }, 2},
    };
    GlTestContext gl(96, 96);
    Renderer& renderer = *gl.renderer;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // A new scene for each change, so that changes do not add up and each count starts from a
        // cache filled by one plain draw.
        GlowingGroup cached(renderer);
        (void)draw(renderer, cached);
        // The first draw has nothing to reuse: one pass for the inner group and one for the outer.
        EXPECT_EQ(renderer.filterRedraws(), 2);
        change.apply(cached);
        const Pixels shot = draw(renderer, cached);
        EXPECT_EQ(renderer.filterRedraws(), change.redraws);

        // The reference gets the change before its first draw, so it cannot hold an older picture.
        // It is drawn only after the redraw count was read, since drawing it starts a new count.
        GlowingGroup fresh(renderer);
        change.apply(fresh);
        EXPECT_LE(maxChannelDifference(shot, draw(renderer, fresh)), 1) << "the cache shows a stale picture";
    }
}

TEST(FilterCacheTest, ContextLossDrawsThePassAgainTheSame)
{
    GlTestContext gl(96, 96);
    GlowingGroup scene(*gl.renderer);
    const Pixels before = draw(*gl.renderer, scene);
    gl.renderer->simulateContextLoss();
    const Pixels after = draw(*gl.renderer, scene);
    // Cached passes die with the context, so both are drawn again although nothing in the scene
    // changed. The image's pixels come back through the texture's restore callback.
    EXPECT_EQ(gl.renderer->filterRedraws(), 2);
    EXPECT_LE(maxChannelDifference(before, after), 1);
}

// A group whose layout box is far larger than what it draws, as a text field's box around a short
// text; `fillBox` adds a transparent image over the whole box, so the drawing covers the box.
struct InkInBox {
    struct Group : DisplayObjectContainer {
        Rectangle box;
        [[nodiscard]] Rectangle localBounds() const override
        {
            // Reports the whole box even when the children cover little of it, so the bounds alone
            // do not tell where the drawing is.
            return box.united(DisplayObjectContainer::localBounds());
        }
    };

    std::shared_ptr<Stage> stage = std::make_shared<Stage>(160, 120);
    std::vector<std::uint8_t> pixels = gradientBgra(16, 16);
    std::shared_ptr<Group> group = std::make_shared<Group>();

    InkInBox(Renderer& renderer, std::shared_ptr<FragmentFilter> filter, bool fillBox)
    {
        group->box = {0, 0, 140, 90};
        if (fillBox) {
            auto clear = std::make_shared<Image>(Texture::fromColor(renderer, 4, 4, 0x00000000));
            // 4 texels times 35 make 140, and 4 times 22.5 make 90: exactly the box.
            clear->setScaleX(35);
            clear->setScaleY(22.5f);
            group->addChild(clear);
        }
        auto quad = std::make_shared<Quad>(9, 5, 0x4080FF);
        // Fractional positions and a turn give soft edges, which would show if the smaller pass
        // were shifted by part of a pixel.
        quad->setPosition(60.5f, 40);
        quad->setRotation(0.3f);
        group->addChild(quad);
        auto image = std::make_shared<Image>(Texture::fromBgra(renderer, pixels, 16, 16));
        image->setPosition(72, 38.25f);
        group->addChild(image);
        group->setPosition(8.5f, 14);
        group->setFilter(std::move(filter));
        stage->addChild(group);
    }
};

TEST(FilterCacheTest, PassOverWhatIsDrawnLooksAsOneOverTheWholeBox)
{
    const auto tint = [] {
        auto m = std::make_shared<ColorMatrixFilter>();
        m->tint(0x00FF00, 0.7f);
        return m;
    };
    // Factories rather than filters, so that the two scenes compared never share one filter
    // object.
    const std::vector<std::pair<std::string, std::function<std::shared_ptr<FragmentFilter>()>>> filters = {
        {"a strong glow",
         [] {
             return std::make_shared<GlowFilter>(GlowFilter::Options{0x000000, 1, 4, 4, 16});
         }},
        {"a wide flat glow",
         [] {
             return std::make_shared<GlowFilter>(GlowFilter::Options{0xFF2040, 0.8f, 9, 2, 6});
         }},
        {"a colour matrix", tint},
    };
    GlTestContext gl(160, 120);
    Renderer& renderer = *gl.renderer;
    for (const auto& [name, filter] : filters) {
        SCOPED_TRACE(name);
        InkInBox ink(renderer, filter(), false);
        InkInBox whole(renderer, filter(), true);
        // No tolerance here: the smaller pass has to give the very same bytes.
        EXPECT_EQ(
            maxChannelDifference(renderer.snapshotStage(*ink.stage), renderer.snapshotStage(*whole.stage)),
            0);
    }
}

TEST(FilterCacheTest, FilteredDrawsReuseFreeRenderTargets)
{
    GlTestContext gl(96, 96);
    Renderer& renderer = *gl.renderer;
    auto first = std::make_unique<GlowingGroup>(renderer);
    const Pixels before = draw(renderer, *first);
    // The count of targets made so far; later checks expect it to stand still while passes go on
    // being drawn.
    const int made = renderer.filterTargetsMade();
    EXPECT_GT(made, 0);

    first->quad->setColor(0xFF0000);
    (void)draw(renderer, *first);
    EXPECT_EQ(renderer.filterRedraws(), 1);
    EXPECT_EQ(renderer.filterTargetsMade(), made) << "a redraw of the same size";

    // Destroying the scene frees its targets for the next one, which is why it is held by a
    // unique_ptr.
    first.reset();
    GlowingGroup second(renderer);
    // The second scene has the original colours while the first was last drawn with a red quad, so
    // pixels left over in a reused target would show up here.
    EXPECT_EQ(maxChannelDifference(before, draw(renderer, second)), 0);
    EXPECT_EQ(renderer.filterRedraws(), 2);
    EXPECT_EQ(renderer.filterTargetsMade(), made) << "a new object after the first went";
}

} // namespace
} // namespace vesk::engine
