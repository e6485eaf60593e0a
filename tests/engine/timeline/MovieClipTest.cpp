/*
 * Exercises the path from a bundle file on disk to movie clips on a stage. A BundleConverter reads
 * the file, asks a lookup for a texture source for the atlas, and makes the finished bundle
 * available from advanceTime once that source is ready. The bundle then creates clips and images,
 * and the stage's clock drives a clip's playhead, which updates its children. The fixture writes
 * its own bundle and atlas to a temporary directory and provides the GL context for the textures.
 */
#include "engine/timeline/MovieClip.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/timeline/BundleConverter.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include "engine/display/GlTestContext.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace vesk::engine {
namespace {

// The mini fixture bundle with its 32 x 16 atlas: black swatch, red bar, white square.
class MovieClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time from sharing, and deleting,
        // one another's files.
        dir = std::filesystem::temp_directory_path() / ("vesk-clip-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(std::filesystem::path(VESK_FIXTURES) / "timeline" / "mini.json",
                                   dir / "mini.tlb", std::filesystem::copy_options::overwrite_existing);
        // The atlas starts fully transparent. The picture must lie beside the bundle under the
        // name mini.png, which is where the converter looks for it.
        Pixels atlas{32, 16, std::vector<std::uint8_t>(32 * 16 * 4, 0)};
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Pixels are stored row by row with four bytes each, so x = 4, y = 1 begins at
                // byte (32 + 4) * 4 = 144.
                std::uint8_t* p = &atlas.rgba[static_cast<std::size_t>((y * 32 + x) * 4)];
                // The regions are 4 x 4 for black, 12 x 4 for red and 16 x 16 for white. Later
                // tests recognise a picture by its texture width of 4, 12 or 16.
                const bool black = x < 4 && y < 4;
                const bool red = x >= 4 && x < 16 && y < 4;
                const bool white = x >= 16;
                p[0] = red || white ? 255 : 0;
                p[1] = p[2] = white ? 255 : 0;
                p[3] = black || red || white ? 255 : 0;
            }
        }
        PngFile::write(dir / "mini.png", atlas);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs a whole conversion with the default lookup and returns the bundle. Two frames are
    // advanced, and the counter shows that COMPLETE is sent once across them, not once per frame.
    std::shared_ptr<TimelineBundle> load()
    {
        BundleConverter converter(BundleConverter::defaultLookup(*gl.renderer));
        int completions = 0;
        auto handle = converter.addEventListener(BundleConverter::COMPLETE, [&](Event&) { ++completions; });
        converter.convert(dir / "mini.tlb");
        EXPECT_EQ(converter.bundle(), nullptr); // completes on a later frame
        converter.advanceTime(1.0 / 60);
        converter.advanceTime(1.0 / 60);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(converter.isFinished());
        return converter.bundle();
    }

    // The context supplies the renderer for the textures, so it has to exist for as long as a test
    // uses them.
    testing::GlTestContext gl{64, 64};
    std::filesystem::path dir;
};

TEST_F(MovieClipTest, ChildrenTakeTheStatesOfTheCurrentFrame)
{
    const auto bundle = load();
    ASSERT_NE(bundle, nullptr);
    const auto clip = bundle->createClip("loading", "NowLoading");
    ASSERT_EQ(clip->numChildren(), 2U);
    const auto dot = std::dynamic_pointer_cast<Image>(clip->childByName("dot_mc"));
    ASSERT_NE(dot, nullptr);
    // The region's pivot (8, 8) sits on the key's position (10, 20).
    EXPECT_EQ(dot->transformationMatrix().transform(Point{8, 8}), (Point{10, 20}));
    EXPECT_FLOAT_EQ(dot->texture()->width(), 16);

    const auto spinner = clip->childClip("spin_mc");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->linkage(), "Spinner");
    EXPECT_FALSE(spinner->player().isPlaying());
    // The spinner has no key yet on frame 1. The child object exists from the start and is merely
    // hidden until its first key.
    EXPECT_FALSE(spinner->visible());
    // A child that exists but is an image gives null, just as a failed lookup would.
    EXPECT_EQ(clip->childClip("dot_mc"), nullptr);

    // The goto updates the children at once, without an advanceTime. The same Image object stays
    // in place and only its texture, alpha and matrix change, so the pointers fetched above remain
    // usable.
    clip->gotoAndStop("number1"); // frame 3: twice the size, half alpha, the bar's picture
    EXPECT_FLOAT_EQ(dot->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(dot->texture()->width(), 12);
    EXPECT_EQ(dot->transformationMatrix().transform(Point{0, 0}), (Point{30, 20}));
    EXPECT_TRUE(spinner->visible());
    EXPECT_EQ(spinner->transformationMatrix().tx, 5);
    clip->gotoAndStop(4);
    EXPECT_FALSE(spinner->visible());
}

TEST_F(MovieClipTest, PlaysSequencesOnTheStageClock)
{
    const auto bundle = load();
    const auto clip = bundle->createClip("loading", "NowLoading");
    auto stage = std::make_shared<Stage>(64, 64);
    stage->addChild(clip);
    std::vector<std::string> ends;
    auto handle = clip->addEventListener(MovieClip::SEQUENCE_END,
                                         [&](Event& e) { ends.push_back(*e.dataAs<std::string>()); });
    int reactions = 0;
    // At 10 fps "in" ends after two steps. Its reaction starts "loop" during that same stage step,
    // which is why the playhead is already on frame 3 afterwards.
    clip->playSequence("in", std::nullopt, [&] {
        ++reactions;
        clip->playSequence("loop");
    });
    stage->advanceTime(0.1);
    EXPECT_EQ(clip->currentFrame(), 2);
    stage->advanceTime(0.1);
    EXPECT_EQ(reactions, 1);
    EXPECT_EQ(clip->currentFrame(), 3);
    stage->advanceTime(0.2); // the loop runs 3, 4, 3
    EXPECT_EQ(clip->currentFrame(), 3);
    // The event is sent for looping sequences too, and also when the sequence was started without
    // a reaction.
    EXPECT_EQ(ends, (std::vector<std::string>{"in", "loop"}));
    // Off the stage it stays where it is.
    clip->removeFromParent();
    // The clip gets its time from the stage, so once removed it no longer hears the clock.
    stage->advanceTime(0.1);
    EXPECT_EQ(clip->currentFrame(), 3);
}

TEST_F(MovieClipTest, ASequenceEndMayDisposeTheClip)
{
    const auto bundle = load();
    auto stage = std::make_shared<Stage>(64, 64);
    auto clip = bundle->createClip("loading", "NowLoading");
    stage->addChild(clip);
    // The clip leaves the stage, is disposed and loses the test's reference while the stage is
    // still advancing it. The stage and the clip must both survive that. The removal has to come
    // before reset, since it goes through the pointer that reset clears.
    clip->playSequence("in", std::nullopt, [&] {
        clip->removeFromParent(true);
        clip.reset();
    });
    for (int i = 0; i < 4; ++i) {
        stage->advanceTime(0.1);
    }
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(stage->numChildren(), 0U);
}

TEST_F(MovieClipTest, PlayAllAndStopAllReachTheNestedClips)
{
    const auto bundle = load();
    const auto clip = bundle->createClip("loading", "NowLoading");
    const auto spinner = clip->childClip("spin_mc");
    // Stopping first makes sure that the playing state seen below comes from playAll. The spinner
    // is already stopped by the bundle.
    clip->stop();
    clip->playAll();
    EXPECT_TRUE(clip->player().isPlaying());
    EXPECT_TRUE(spinner->player().isPlaying());
    clip->stopAll();
    EXPECT_FALSE(clip->player().isPlaying());
    EXPECT_FALSE(spinner->player().isPlaying());
    clip->play();
    EXPECT_FALSE(spinner->player().isPlaying()) << "play moves only the clip's own playhead";
}

TEST_F(MovieClipTest, NamedRegionsAndUnknownNames)
{
    const auto bundle = load();
    const auto black = bundle->createImage("loading", "Color0xFF000000");
    EXPECT_FLOAT_EQ(black->width(), 4);
    // The region "dot" does exist in the atlas, but a timeline hands out only the regions it lists
    // itself.
    EXPECT_THROW(static_cast<void>(bundle->createImage("loading", "dot")),
                 Error); // not listed by the timeline
    EXPECT_THROW(static_cast<void>(bundle->createClip("loading", "Nope")), Error);
    EXPECT_THROW(static_cast<void>(bundle->createClip("chain_battle", "NowLoading")), Error);
    EXPECT_TRUE(bundle->hasClip("loading", "Spinner"));
    ASSERT_EQ(bundle->sources().size(), 1U);
    EXPECT_EQ(bundle->sources()[0]->sourceType(), TextureSource::SOURCE_TYPE_PNG_URL);
    EXPECT_TRUE(bundle->sources()[0]->ready());
}

TEST_F(MovieClipTest, AMissingAtlasOrFileFailsTheConversion)
{
    // The atlas is removed before convert, so the failure is thrown by convert itself and not by a
    // later advanceTime.
    std::filesystem::remove(dir / "mini.png");
    BundleConverter converter(BundleConverter::defaultLookup(*gl.renderer));
    try {
        converter.convert(dir / "mini.tlb");
        FAIL() << "converted without its atlas";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "File or directory not found: '" + (dir / "mini.png").string() + "'");
    }
    // The same converter is used again after the failure and must report the new error as well.
    EXPECT_THROW(converter.convert(dir / "none.tlb"), Error);
}

// A source whose pixels arrive later, as a natively decoded atlas does.
class LateSource : public TextureSource {
public:
    LateSource(Renderer& renderer, const AtlasConfig& atlas)
        : TextureSource(atlas.image, Point{float(atlas.width), float(atlas.height)}), renderer_(&renderer)
    {
    }
    [[nodiscard]] std::string sourceType() const override { return "sourceTypeLate"; }
    // Counts each request but makes the texture only on the first. Making it does not complete the
    // source: it stays unready until arrive is called, so the two moments can be tested apart.
    [[nodiscard]] std::shared_ptr<Texture> texture() override
    {
        ++requests;
        if (!madeTexture()) {
            // A plain colour texture of the atlas's size stands in for decoded pixels.
            setMadeTexture(Texture::fromColor(*renderer_, static_cast<int>(textureSize().x),
                                              static_cast<int>(textureSize().y), 0, float(textureScale())));
        }
        return madeTexture();
    }
    void arrive() { complete(); }
    int requests = 0;

private:
    // Not owned: the renderer must outlive the source. Here it belongs to the fixture's GL
    // context.
    Renderer* renderer_;
};

TEST_F(MovieClipTest, CompletesOnlyWhenTheAskedSourcesAreReady)
{
    std::vector<std::shared_ptr<LateSource>> made;
    // The lookup keeps a second reference to the source it returns, so the test can let the pixels
    // arrive later. The expectation inside also checks that the atlas path is resolved against the
    // bundle's directory.
    BundleConverter converter([&](const std::filesystem::path& png, const AtlasConfig& atlas) {
        EXPECT_EQ(png, dir / "mini.png");
        made.push_back(std::make_shared<LateSource>(*gl.renderer, atlas));
        return made.back();
    });
    int completions = 0;
    auto handle = converter.addEventListener(BundleConverter::COMPLETE, [&](Event&) { ++completions; });
    converter.convert(dir / "mini.tlb");
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(made[0]->requests, 1);
    EXPECT_EQ(made[0]->textureScale(), 1); // set to the atlas's content scale factor before the request
    // Two frames are enough for a ready source, as in load, so the missing completion here is due
    // to the pending pixels.
    converter.advanceTime(0.1);
    converter.advanceTime(0.1);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(converter.isFinished());
    // The source becomes ready immediately, but the converter takes notice in its next
    // advanceTime.
    made[0]->arrive();
    EXPECT_TRUE(made[0]->ready());
    converter.advanceTime(0.1);
    EXPECT_EQ(completions, 1);
    ASSERT_NE(converter.bundle(), nullptr);
    EXPECT_EQ(converter.bundle()->sources()[0]->sourceType(), "sourceTypeLate");
}

TEST_F(MovieClipTest, ParsesOffTheMainThreadWhenAsked)
{
    BundleConverter converter(BundleConverter::defaultLookup(*gl.renderer));
    converter.setAsync(true);
    converter.convert(dir / "mini.tlb");
    // Waiting for the parse does not build the bundle. The result is picked up by advanceTime on
    // this thread, and a step of zero seconds is enough for that.
    converter.waitForParse();
    converter.advanceTime(0);
    ASSERT_NE(converter.bundle(), nullptr);
    EXPECT_TRUE(converter.bundle()->hasClip("loading", "NowLoading"));

    // Cutting the file to 100 bytes leaves it malformed. With async parsing the error is kept and
    // thrown from advanceTime, so neither convert nor waitForParse may throw here.
    std::filesystem::resize_file(dir / "mini.tlb", 100);
    converter.convert(dir / "mini.tlb");
    converter.waitForParse();
    EXPECT_THROW(converter.advanceTime(0), Error);
}

} // namespace
} // namespace vesk::engine
