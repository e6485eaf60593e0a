/*
 * Steps an image control by hand through loading, texture creation, layout and recovery from a
 * lost context. A source set on the control takes effect at validate(), which may send a request
 * to the held loader; answering it leads to a texture and the COMPLETE event, and a further
 * validate() measures and places the image. Time moves only through frame(), which fires the
 * delayed calls. The services are installed statically for the whole class of controls, so the
 * fixture sets them before a control exists and clears them at the end.
 */
#include "vesk/common/display/CustomImageLoader.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/GlTestContext.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/ui/TextureCache.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace vesk::common {
namespace {

// Holds every load until the test answers it.
class HeldLoader : public IRawFileLoader {
public:
    struct Request {
        std::string path;
        int type;
        Completion done;
    };
    // Keeps the callback without calling it, so the control stays in its loading state until
    // answer() or fail().
    void load(const std::string& path, int type, Completion done) override
    {
        requests.push_back({path, type, std::move(done)});
    }
    // Answers the oldest request with a flat picture of that size.
    void answer(int width, int height, double scale = 1, std::uint8_t shade = 0x80)
    {
        // Taken off the queue before the callback runs, so a callback that requests another load
        // or throws leaves the queue consistent. A request must be waiting, as front() on an empty
        // deque is undefined.
        Request request = std::move(requests.front());
        requests.pop_front();
        RawLoadResult result;
        // Four bytes a pixel, with the same shade in each byte: a 4 x 4 picture is 64 bytes.
        // Channel order therefore does not matter to a test that reads the colour back.
        result.data.assign(static_cast<std::size_t>(width * height * 4), shade);
        result.width = width;
        result.height = height;
        result.scale = scale;
        request.done(std::move(result));
    }
    // Sets only the error number and leaves the picture fields at their defaults. An exception
    // thrown by the control's callback passes through to the test.
    void fail(int errorNumber)
    {
        Request request = std::move(requests.front());
        requests.pop_front();
        RawLoadResult result;
        result.errorNumber = errorNumber;
        request.done(std::move(result));
    }
    std::deque<Request> requests;
};

class CustomImageLoaderTest : public ::testing::Test {
protected:
    CustomImageLoaderTest()
    {
        AssetServices services;
        services.loader = loader;
        services.setTimeout = [this](std::function<void()> f, double ms) {
            // The service counts in milliseconds and the juggler in seconds, so a wait of 2
            // becomes 0.002.
            juggler.delayCall(std::move(f), ms / 1000);
        };
        // Counts new textures, while the upload service below counts refills of existing ones. The
        // context loss test relies on this split.
        services.makeTexture = [this](const BGRATextureData& p) {
            ++made;
            return engine::Texture::fromBgra(*gl.renderer, p.data, p.width, p.height,
                                             static_cast<float>(p.scale));
        };
        services.uploadTexture = [this](engine::Texture& t, const BGRATextureData& p) {
            ++uploads;
            t.root().uploadBgra(p.data);
        };
        // Reads the flag at the time of the call, so a test can change it after the services are
        // installed.
        services.contextLost = [this] { return contextLost; };
        services.trace = [this](const std::string& line) { traces.push_back(line); };
        CustomImageLoader::installServices(services);
    }
    // The installed lambdas hold this fixture. Replacing them here, before the members are
    // destroyed, keeps a later control from calling into a dead object.
    ~CustomImageLoaderTest() override { CustomImageLoader::installServices({}); }

    std::shared_ptr<CustomImageLoader> shown()
    {
        auto control = std::make_shared<CustomImageLoader>();
        stage->addChild(control);
        // The listener holds a raw pointer, since a shared one would make the control own itself
        // through its own listener. The pointer only serves to compare identities.
        handles.push_back(control->addEventListener(
            CustomImageLoader::COMPLETE,
            [this, raw = control.get()](engine::Event&) { completions.push_back(raw); }));
        return control;
    }

    // One frame: the scheduler, the frame listeners, validation.
    void frame(double seconds)
    {
        // Delayed calls run first, so a texture they create is already there when the controls
        // validate in the same frame.
        juggler.advanceTime(seconds);
        stage->advanceTime(seconds);
        for (const auto& child : stage->children()) {
            // Children that are not components have no validate() and are passed over.
            if (auto* control = dynamic_cast<engine::Component*>(child.get())) {
                control->validate();
            }
        }
    }

    // Declared first and so destroyed last: the stage and the textures its controls hold are
    // released while the renderer still exists.
    engine::testing::GlTestContext gl{64, 64};
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<HeldLoader> loader = std::make_shared<HeldLoader>();
    std::vector<CustomImageLoader*> completions;
    std::vector<std::string> traces;
    std::vector<engine::ListenerHandle> handles;
    int made = 0;
    int uploads = 0;
    bool contextLost = false;
};

// A ready texture counts as loaded even before validate(), but the image itself appears only with
// it. An empty source takes both away again.
TEST_F(CustomImageLoaderTest, ATextureSourceShowsAtOnceWithoutComplete)
{
    const auto control = shown();
    const auto texture = engine::Texture::fromColor(*gl.renderer, 20, 10, 0xFF00FF00);
    control->setSource(texture);
    EXPECT_TRUE(control->isLoaded());
    control->validate();
    ASSERT_TRUE(control->image());
    EXPECT_EQ(control->image()->texture(), texture);
    EXPECT_EQ(control->actualWidth(), 20);
    EXPECT_TRUE(completions.empty());

    control->setSource({});
    control->validate();
    EXPECT_FALSE(control->image());
    EXPECT_FALSE(control->isLoaded());
}

// Setting the same path again starts no second load. A different path does, and the answer to the
// earlier one must then be ignored even though it arrives first.
TEST_F(CustomImageLoaderTest, AFileLoadsOnceAndAChangeMidLoadDropsTheOldResult)
{
    const auto control = shown();
    control->setSource(std::filesystem::path("/res/a.rqz"));
    control->validate();
    control->setSource(std::filesystem::path("/res/a.rqz"));
    control->validate();
    ASSERT_EQ(loader->requests.size(), 1U);
    // The file extension picks the type handed to the loader: 2 for rqz here, 3 for jpg below.
    EXPECT_EQ(loader->requests.front().type, 2);

    control->setSource(std::filesystem::path("/res/b.jpg"));
    control->validate();
    ASSERT_EQ(loader->requests.size(), 2U);
    EXPECT_EQ(loader->requests.back().type, 3);
    // Requests are answered oldest first, so this one belongs to a.rqz.
    loader->answer(8, 8);
    EXPECT_TRUE(completions.empty()) << "the result of a.rqz is dropped";
    loader->answer(40, 20, 2);
    // COMPLETE comes with the answer itself, while the sizes below are right only after
    // validate().
    EXPECT_EQ(completions.size(), 1U);
    control->validate();
    // The original width stays in pixels, unlike the measured width of 40 / 2 = 20.
    EXPECT_EQ(control->originalSourceWidth(), 40);
    EXPECT_EQ(control->actualWidth(), 20) << "points are pixels / scale";
    EXPECT_EQ(control->scaleFactor(), 2);
}

TEST_F(CustomImageLoaderTest, MeasuresAndLaysOutByItsSettings)
{
    struct Case {
        const char* name;
        std::function<void(CustomImageLoader&)> set;
        float width, height;
        engine::Rectangle image;
    };
    // The picture is 200 x 100 throughout. A height of 50 gives a width of 200 * 50 / 100 = 100,
    // and a maximum height of 20 gives 40. In a 300 x 300 box the smaller ratio, 300 / 200 = 1.5,
    // wins: the image is 300 x 150 and sits (300 - 150) / 2 = 75 down. Unscaled at right and
    // bottom, it starts at 300 - 200 = 100 and 300 - 100 = 200.
    const std::vector<Case> cases{
        {"picture size", [](CustomImageLoader&) {}, 200, 100, {0, 0, 200, 100}},
        {"only a height keeps the ratio",
         [](CustomImageLoader& c) { c.setHeight(50); },
         100,
         50,
         {0, 0, 100, 50}},
        {"padding adds to the measure",
         [](CustomImageLoader& c) { c.setPadding(5); },
         210,
         110,
         {5, 5, 200, 100}},
        {"max height scales the width",
         [](CustomImageLoader& c) { c.setMaxHeight(20); },
         40,
         20,
         {0, 0, 40, 20}},
        {"show all centres in a larger box",
         [](CustomImageLoader& c) { c.setSize(300, 300); },
         300,
         300,
         {0, 75, 300, 150}},
        {"unscaled, right and bottom",
         [](CustomImageLoader& c) {
             c.setScaleContent(false);
             c.setSize(300, 300);
             c.setHorizontalAlign(CustomImageLoader::HORIZONTAL_ALIGN_RIGHT);
             c.setVerticalAlign(CustomImageLoader::VERTICAL_ALIGN_BOTTOM);
         },
         300,
         300,
         {100, 200, 200, 100}},
        {"texture scale", [](CustomImageLoader& c) { c.setTextureScale(0.5F); }, 100, 50, {0, 0, 100, 50}},
    };
    const auto texture = engine::Texture::fromColor(*gl.renderer, 200, 100, 0xFF0000FF);
    for (const Case& c : cases) {
        const auto control = shown();
        c.set(*control);
        control->setSource(texture);
        control->validate();
        EXPECT_EQ(control->actualWidth(), c.width) << c.name;
        EXPECT_EQ(control->actualHeight(), c.height) << c.name;
        ASSERT_TRUE(control->image()) << c.name;
        const engine::Rectangle bounds = control->image()->bounds();
        EXPECT_EQ(bounds, c.image) << c.name;
        // Takes the control away before the next case. The texture is used again there, so it has
        // to survive the control that showed it.
        control->removeFromParent(true);
    }
}

// The rows share one queue in which only the head counts time, so their textures are made one
// after another instead of in the same frame.
TEST_F(CustomImageLoaderTest, DeferredRowsGetTheirTexturesOneDurationApart)
{
    std::vector<std::shared_ptr<CustomImageLoader>> rows;
    for (const char* file : {"/res/1.rqz", "/res/2.rqz", "/res/3.rqz"}) {
        auto row = shown();
        row->setDelayTextureCreation(true);
        row->setTextureQueueDuration(0.1);
        row->setSource(std::filesystem::path(file));
        row->validate();
        rows.push_back(row);
    }
    for (int i = 0; i < 3; ++i) {
        // With delayed creation the answer only puts the picture in the queue; no texture is made
        // and no COMPLETE is sent.
        loader->answer(4, 4);
    }
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(rows[0]->inTextureQueue());

    // 0.06 is short of the 0.1 duration; the next frame brings the sum to 0.11 and the first row
    // completes.
    frame(0.06);
    EXPECT_TRUE(completions.empty());
    frame(0.05);
    EXPECT_EQ(completions, std::vector<CustomImageLoader*>{rows[0].get()});
    // Had the second row counted from the start, it would be at 0.17 by now and already complete.
    frame(0.06);
    EXPECT_EQ(completions.size(), 1U) << "the next head counts from 0";
    frame(0.05);
    EXPECT_EQ(completions.back(), rows[1].get());

    // A third row leaving the stage hands on; it keeps its picture for when it comes back.
    rows[2]->removeFromParent();
    EXPECT_FALSE(rows[2]->inTextureQueue());
    // Ten durations pass without a result, because a row off the stage is no longer in the queue.
    frame(1);
    EXPECT_EQ(completions.size(), 2U);
    // The scroll stops: a pending picture becomes a texture at once.
    rows[2]->setDelayTextureCreation(false);
    EXPECT_EQ(completions.back(), rows[2].get());
}

// Both controls name the same file, but the second validates only after the first has filled the
// cache, so a single load serves both. Unlike a texture set directly, one found in the cache does
// send COMPLETE.
TEST_F(CustomImageLoaderTest, CachedTexturesAreSharedAndReleasedOnDispose)
{
    auto cache = std::make_shared<engine::TextureCache>();
    const auto first = shown();
    const auto second = shown();
    for (const auto& control : {first, second}) {
        control->setTextureCache(cache);
        control->setSource(std::filesystem::path("/res/shared.rqz"));
    }
    first->validate();
    loader->answer(6, 6);
    first->validate();
    second->validate();
    EXPECT_TRUE(loader->requests.empty()) << "the second control found the texture in the cache";
    EXPECT_EQ(completions.size(), 2U);
    // One count for each control showing the texture. Disposing a control and giving it another
    // source both hand the count back, the latter without waiting for validate().
    EXPECT_EQ(cache->retainCount("/res/shared.rqz"), 2);
    EXPECT_EQ(first->image()->texture(), second->image()->texture());
    first->dispose();
    second->setSource({});
    EXPECT_EQ(cache->retainCount("/res/shared.rqz"), 0);
}

// Failures surface as exceptions at different moments: an unsupported type on a later frame, a
// failed load from inside the loader's callback.
TEST_F(CustomImageLoaderTest, UnsupportedAndMissingFilesFail)
{
    const auto control = shown();
    // The extension is compared with its case: jpg loads in another test, JPG does not.
    control->setSource(std::filesystem::path("/res/photo.JPG"));
    control->validate();
    try {
        // validate() above does not throw; the error is raised by a delayed call, so it comes out
        // of advancing the clock.
        frame(0.001);
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "Unsupported file type: (JPG)");
    }
    EXPECT_TRUE(loader->requests.empty());

    std::vector<std::string> events;
    for (const char* type : {CustomImageLoader::ERROR, CustomImageLoader::IO_ERROR}) {
        handles.push_back(control->addEventListener(type, [&events, type](engine::Event& e) {
            events.push_back(std::string(type) + " " + std::any_cast<ImageLoadFailure>(e.data()).path);
        }));
    }
    control->setSource(std::filesystem::path("/res/gone.rqz"));
    control->validate();
    try {
        // Both events are sent before the exception leaves this call, ERROR first. They carry the
        // full path, while the message has the file name alone.
        loader->fail(2);
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "File load error: gone.rqz");
    }
    EXPECT_EQ(events, (std::vector<std::string>{"error /res/gone.rqz", "ioError /res/gone.rqz"}));
    EXPECT_FALSE(control->isLoaded());
}

// After a loss, textures made from files load those files again and are filled in place, so images
// that already show them need no new texture object.
TEST_F(CustomImageLoaderTest, AContextLossRefillsTheSameTextureAndCompletesAgain)
{
    const auto control = shown();
    const auto other = shown();
    control->setSource(std::filesystem::path("/res/kept.rqz"));
    other->setSource(std::filesystem::path("/res/moved.rqz"));
    control->validate();
    other->validate();
    loader->answer(4, 4, 1, 0x40);
    loader->answer(4, 4, 1, 0x40);
    control->validate();
    other->validate();
    const auto texture = control->image()->texture();
    // The other control moves on; an image elsewhere still shows its first texture.
    const auto elsewhere = other->image()->texture();
    // The control gives up moved.rqz, but the reference held in elsewhere keeps that texture alive
    // and in need of a reload.
    other->setSource(engine::Texture::fromColor(*gl.renderer, 2, 2, 0xFFFFFFFF));
    // Drops the two entries from the first loads, leaving only what the recovery adds.
    completions.clear();

    gl.renderer->simulateContextLoss();
    control->validate();
    ASSERT_EQ(loader->requests.size(), 2U) << "both textures reload their files";
    contextLost = true;
    loader->answer(4, 4, 1, 0x40);
    loader->answer(4, 4, 1, 0x40);
    // The data has arrived, but uploading waits while the context is lost; a delayed call tries
    // again.
    EXPECT_TRUE(completions.empty()) << "waiting for the context";
    contextLost = false;
    frame(0.002);
    // Only the control still showing its file reports again; the refill of the other texture goes
    // unannounced.
    EXPECT_EQ(completions, std::vector<CustomImageLoader*>{control.get()});
    control->validate();
    EXPECT_EQ(control->image()->texture(), texture);
    // Both creations date from the first loads, and the two uploads are the refills.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(uploads, 2);
    const engine::Pixels pixels = gl.renderer->snapshot(*control);
    EXPECT_EQ(engine::testing::pixelAt(pixels, 1, 1)[0], 0x40);
    (void)elsewhere;
}

} // namespace
} // namespace vesk::common
