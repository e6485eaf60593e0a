/*
 * Checks the loading overlay by rendering it and reading pixels back, along with its shared
 * instance, the separate LoadingAnimation and the dialog built on it. The harness supplies a small
 * bundle, a stage and a juggler that moves only when the test steps it. The overlay's static calls
 * work on one shared layer that start() puts on a container and end() takes off again, so init
 * must have finished before start() has an effect. The stage is white, so a black pixel proves
 * that the backdrop was drawn.
 */
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/loading/LoadingAnimation.hpp"
#include "vesk/loading/LoadingDialogBase.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/display/Quad.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "engine/ui/Label.hpp"
#include "engine/ui/ProgressBar.hpp"

#include "engine/display/GlTestContext.hpp"
#include "vesk/loading/LoadingTestSupport.hpp"

#include <filesystem>

namespace vesk::loading {
namespace {

using engine::testing::pixelAt;

class LoadingLayerTest : public vesk::testing::LoadingHarness {
protected:
    // Child 0 is the backdrop and child 1 the clip. A layer without a bundle has just the
    // backdrop, and the result is null.
    [[nodiscard]] static std::shared_ptr<engine::MovieClip> clipOf(const LoadingLayer& layer)
    {
        return layer.numChildren() > 1 ? std::dynamic_pointer_cast<engine::MovieClip>(layer.childAt(1))
                                       : nullptr;
    }
    // The margin of 16 levels allows for rounding and blending in the renderer.
    static bool isBlack(std::span<const std::uint8_t> p) { return p[0] < 16 && p[1] < 16 && p[2] < 16; }
    static bool isWhite(std::span<const std::uint8_t> p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }
};

TEST_F(LoadingLayerTest, StartShowsTheBackdropAndTheClipAtTheCentre)
{
    int initialised = 0;
    LoadingLayer::init([&] { ++initialised; });
    // Without a bundle passed in, init has to load one, which takes frames to finish.
    ASSERT_TRUE(stepUntil([&] { return initialised > 0; }));
    EXPECT_TRUE(LoadingLayer::isInit());
    const auto layer = LoadingLayer::shared();
    // Being ready does not show anything: the layer exists but is hidden and has no parent until
    // start().
    EXPECT_FALSE(layer->visible());
    EXPECT_EQ(layer->parent(), nullptr);

    LoadingLayer::start();
    ASSERT_EQ(layer->parent(), stage);
    EXPECT_TRUE(layer->visible());
    const auto clip = clipOf(*layer);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->linkage(), LoadingLayer::DEFAULT_LINKAGE);
    EXPECT_TRUE(clip->player().isPlaying());

    const engine::Pixels pixels = rig.gl.renderer->snapshotStage(*stage);
    engine::PngFile::write(std::filesystem::temp_directory_path() / "vesk_loading_layer.png", pixels);
    // Black everywhere but the 16 x 16 dot whose centre is (320, 568).
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 1135}, {300, 568}, {320, 590}}) {
        EXPECT_TRUE(isBlack(pixelAt(pixels, x, y))) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{320, 568}, {313, 561}, {326, 574}}) {
        // The dot covers x from 312 to 328 and y from 560 to 576, so (313, 561) and (326, 574) lie
        // just inside two opposite corners. A clip placed by its top left corner instead of its
        // centre would miss the first.
        EXPECT_TRUE(isWhite(pixelAt(pixels, x, y))) << x << "," << y;
    }
    EXPECT_EQ(initialised, 1);
    EXPECT_TRUE(reports.empty());
}

// Walks the shared layer through its life: calls before init, repeated init and start, a move to
// another container, and the disposal of both containers that held it. The layer must survive each
// step, since later screens use the same one.
TEST_F(LoadingLayerTest, TheStaticCallsKeepOneSharedChildThatOutlivesItsContainers)
{
    // Before init both calls do nothing and do not create the layer, so screens need not check
    // first.
    LoadingLayer::end();
    LoadingLayer::start();
    EXPECT_FALSE(LoadingLayer::isInit());
    EXPECT_EQ(stage->numChildren(), 0U);

    const auto bundle = loadBundle();
    ASSERT_NE(bundle, nullptr);
    // With a bundle supplied there is nothing to load, and the layer exists as soon as the call
    // returns.
    LoadingLayer::init({}, bundle);
    const auto layer = LoadingLayer::shared();
    ASSERT_NE(layer, nullptr);
    int again = 0;
    LoadingLayer::init([&] { ++again; }, bundle);
    // A second init leaves the layer alone and drops its callback, so code that must run after
    // init can't rely on calling it again.
    EXPECT_EQ(again, 0);
    EXPECT_EQ(LoadingLayer::shared(), layer);

    LoadingLayer::start();
    LoadingLayer::start();
    EXPECT_EQ(stage->numChildren(), 1U);
    auto screen = std::make_shared<engine::DisplayObjectContainer>();
    screen->addChild(std::make_shared<engine::Quad>(10, 10));
    stage->addChild(screen);
    // Starting on another container moves the layer there, above what it already holds. The stage
    // is left with one child, the screen itself.
    LoadingLayer::start(screen.get());
    EXPECT_EQ(layer->parent(), screen);
    EXPECT_EQ(screen->childAt(screen->numChildren() - 1), layer);
    EXPECT_EQ(stage->numChildren(), 1U);

    screen->removeFromParent(true);
    // Disposing a container normally disposes its children as well; the shared layer is exempt
    // from that.
    EXPECT_FALSE(layer->disposed());
    LoadingLayer::end();
    EXPECT_EQ(layer->parent(), nullptr);
    EXPECT_FALSE(layer->visible());
    // Hiding the layer also stops the clip, so it does not go on playing unseen.
    EXPECT_FALSE(clipOf(*layer)->player().isPlaying());
    screen.reset();

    LoadingLayer::start();
    EXPECT_EQ(layer->parent(), stage);
    EXPECT_TRUE(clipOf(*layer)->player().isPlaying());
    stage->dispose();
    EXPECT_FALSE(layer->disposed());
    EXPECT_NE(clipOf(*layer), nullptr);
}

// A missing bundle must not block the caller. The load still calls back, with null, and the
// overlay goes on with its black backdrop and no clip.
TEST_F(LoadingLayerTest, AnUnreadableBundleCallsBackOnceWithNoBundleAndLeavesTheBackdrop)
{
    std::filesystem::remove(dir / "pkg" / "loading" / "loading.tlb");
    int calls = 0;
    bool withBundle = false;
    LoadingLayer::load([&](const LoadingLayer::Bundle& bundle) {
        ++calls;
        withBundle = bundle != nullptr;
    });
    // The condition never holds, so all 60 frames run and a second callback would have time to
    // show up.
    stepUntil([] { return false; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(withBundle);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_NE(reports[0].find("loading.tlb"), std::string::npos) << reports[0];

    int initialised = 0;
    LoadingLayer::init([&] { ++initialised; });
    // The callback has already run with no frame stepped since, so after a failed load init
    // finishes inside the call.
    EXPECT_EQ(initialised, 1);
    LoadingLayer::start();
    const auto layer = LoadingLayer::shared();
    ASSERT_EQ(layer->numChildren(), 1U);
    const engine::Pixels pixels = rig.gl.renderer->snapshotStage(*stage);
    // This is where the dot would be white if there were a clip.
    EXPECT_TRUE(isBlack(pixelAt(pixels, 320, 568)));
    EXPECT_TRUE(isBlack(pixelAt(pixels, 639, 1135)));
    LoadingLayer::end();
}

// A LoadingAnimation shows the backdrop from the moment it is added and its clip from start() on.
// Stopping ends the playback but leaves the clip in view. Unlike the shared layer, it is disposed
// together with its clip when it is removed with disposal.
TEST_F(LoadingLayerTest, ALoadingAnimationShowsItsClipOnlyAfterStart)
{
    const auto bundle = loadBundle();
    ASSERT_NE(bundle, nullptr);
    auto animation = std::make_shared<LoadingAnimation>(bundle);
    stage->addChild(animation);
    EXPECT_FALSE(animation->clipVisible());
    const engine::Pixels before = rig.gl.renderer->snapshotStage(*stage);
    EXPECT_TRUE(isBlack(pixelAt(before, 320, 568)));

    animation->start();
    EXPECT_TRUE(animation->clipVisible());
    EXPECT_TRUE(isWhite(pixelAt(rig.gl.renderer->snapshotStage(*stage), 320, 568)));
    animation->stop();
    EXPECT_TRUE(animation->clipVisible());

    // Holds the clip so its state can still be read after the animation has let go of it.
    const auto clip = clipOf(*animation);
    animation->removeFromParent(true);
    EXPECT_TRUE(animation->disposed());
    EXPECT_TRUE(clip->disposed());
    // A second dispose has to be harmless.
    animation->dispose();

    const auto download = std::make_shared<LoadingLayer>(bundle, LoadingLayer::DOWNLOADING_LINKAGE);
    EXPECT_EQ(clipOf(*download)->linkage(), "Downloading");
}

// Makes the base class's protected calls public so a test can drive the dialog from outside.
class TestLoadingDialog : public LoadingDialogBase {
public:
    using LoadingDialogBase::LoadingDialogBase;
    using LoadingDialogBase::setLabelText;
    using LoadingDialogBase::setProgressBarValue;
    using LoadingDialogBase::startLoadingAnimation;
    using LoadingDialogBase::stopLoadingAnimation;
};

// Compares a dialog in detail mode with one that has neither detail mode nor a bundle. The first
// gets a label, a bar from 0 to 100 and a hidden animation; the second has none of these and must
// accept the same calls without effect.
TEST_F(LoadingLayerTest, DetailModeShowsNowLoadingOverAnEmptyBar)
{
    const auto bundle = loadBundle();
    auto detailed = std::make_shared<TestLoadingDialog>(bundle);
    // Set before validate(), which is when the label and the bar are laid out.
    detailed->setIsDetailMode(true);
    stage->addChild(detailed);
    detailed->validate();
    ASSERT_NE(detailed->label(), nullptr);
    EXPECT_EQ(detailed->label()->text(), "Now loading...");
    ASSERT_NE(detailed->progressBar(), nullptr);
    EXPECT_EQ(detailed->progressBar()->value(), 0);
    EXPECT_EQ(detailed->progressBar()->minimum(), 0);
    EXPECT_EQ(detailed->progressBar()->maximum(), 100);
    EXPECT_FALSE(detailed->loadingAnimation()->clipVisible());
    detailed->setProgressBarValue(40);
    detailed->setLabelText("Reading");
    EXPECT_EQ(detailed->progressBar()->value(), 40);
    EXPECT_EQ(detailed->label()->text(), "Reading");
    detailed->startLoadingAnimation();
    EXPECT_TRUE(detailed->loadingAnimation()->clipVisible());
    engine::PngFile::write(std::filesystem::temp_directory_path() / "vesk_loading_detail.png",
                           rig.gl.renderer->snapshotStage(*stage));

    auto plain = std::make_shared<TestLoadingDialog>(nullptr);
    stage->addChild(plain);
    plain->validate();
    EXPECT_EQ(plain->loadingAnimation(), nullptr);
    EXPECT_EQ(plain->label(), nullptr);
    // There is no bar to set and no animation to start here, so both calls must simply return.
    plain->setProgressBarValue(50);
    plain->startLoadingAnimation();
    plain->removeFromParent(true);
    detailed->removeFromParent(true);
}

} // namespace
} // namespace vesk::loading
