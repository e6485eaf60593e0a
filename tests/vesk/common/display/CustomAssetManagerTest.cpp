/*
 * Drives a real asset manager through queues whose slow steps (texture upload, address loading,
 * sound decoding) are replaced by lambdas, so a test decides when and with what result they
 * answer. The usual path is to copy the rig's services, override some, build the manager, enqueue,
 * then run the queue and the rig's timers. Overrides must be in place before the manager is built,
 * because it receives its own set of services then. Results are read from the last progress value,
 * the stored assets, the recorded ioError events and the rig's error and trace lists.
 */
#include "vesk/common/display/CustomAssetManager.hpp"

#include "AssetTestSupport.hpp"
#include "vesk/common/display/AssetUrlLoader.hpp"

#include "engine/sound/RecordingBackend.hpp"
#include "engine/sound/SoundChannel.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

using vesk::testing::AssetFiles;
using vesk::testing::AssetTestRig;

class CustomAssetManagerTest : public ::testing::Test {
protected:
    // The listener writes into the fixture, and its handle is kept there too, so recording goes on
    // after this call returns. Services changed by the test after this call no longer reach the
    // manager.
    std::shared_ptr<CustomAssetManager> manager(AssetServices services)
    {
        auto made = std::make_shared<CustomAssetManager>(std::move(services));
        handles.push_back(made->addEventListener("ioError", [this](engine::Event& e) {
            // The cast needs the event to carry exactly a std::string; another type would throw
            // std::bad_any_cast.
            events.push_back("ioError " + std::any_cast<std::string>(e.data()));
        }));
        return made;
    }

    // Loads the queue to its end and gives the last progress value.
    double load(CustomAssetManager& assets)
    {
        // Starts below the range of progress values, so a queue that never reports is told apart
        // from one that reports 0.
        double last = -1;
        // The callback refers to a local of this function, so progress reported after load() has
        // returned would write to a dead variable.
        assets.loadQueue([&](double ratio) { last = ratio; });
        rig.finish();
        return last;
    }

    // Members are destroyed in reverse order: the listener handles go before the event list, and
    // the rig goes last.
    AssetTestRig rig;
    AssetFiles files;
    std::vector<std::string> events;
    std::vector<engine::ListenerHandle> handles;
};

// An upload answers 0 for success or an error number. Only 3790 is tried again; another number
// loses the texture, yet the queue still runs to 1.0.
TEST_F(CustomAssetManagerTest, AsynchronousUploadsStoreRetryOrFailAndTheQueueEnds)
{
    struct Case {
        const char* name;
        int answer;
        bool lostOnRetry;
        bool stored;
        int created;
        std::vector<std::string> errors;
    };
    // The created count tells the two retries apart. With the context present, the second upload
    // reuses the first texture, so one is created; with the context lost, the retry begins again
    // at createTexture, so two are.
    const std::vector<Case> cases{
        {"ready", 0, false, true, 1, {}},
        {"3790 uploads again at once", 3790, false, true, 1, {}},
        {"3790 while the context is lost starts afresh", 3790, true, true, 2, {}},
        {"another id fails", 1234, false, false, 1, {"Texture upload error #1234"}},
    };
    for (const Case& c : cases) {
        // The rig is shared by the cases. Without clearing, the retry trace of a 3790 case would
        // still be found in the 1234 case after it.
        rig.errors.clear();
        rig.traces.clear();
        int created = 0;
        int answered = 0;
        AssetServices services = rig.services();
        services.asyncTextureEnabled = [] { return true; };
        services.createTexture = [&](const BGRATextureData& p) {
            ++created;
            return std::make_shared<engine::Texture>(
                engine::ConcreteTexture::create(*rig.gl.renderer, p.width, p.height, 1, false));
        };
        services.uploadTextureAsync = [&](engine::Texture&, const BGRATextureData&,
                                          std::function<void(int)> done) {
            // The second attempt of a fresh start succeeds.
            const int id = answered++ == 0 ? c.answer : 0;
            // answered has already been raised, so 1 means the first attempt. The context has to
            // count as lost before the answer arrives, since the manager looks at it while
            // handling 3790.
            rig.lost = c.lostOnRetry && answered == 1;
            // Answering from a timer makes the result arrive after this function has returned.
            // done and id are copied because they end with this call, while the counters live in
            // the loop body.
            rig.timers.add(
                [&, done, id] {
                    // The answer is given while the context is still lost; restoring it afterwards
                    // lets the fresh start go through.
                    done(id);
                    rig.lost = false;
                },
                0);
        };
        const auto assets = manager(services);
        assets->enqueueWithName(std::filesystem::path(files.rqz("pic.rqz")), "pic");
        EXPECT_EQ(load(*assets), 1.0) << c.name;
        EXPECT_EQ(assets->getTexture("pic") != nullptr, c.stored) << c.name;
        EXPECT_EQ(created, c.created) << c.name;
        EXPECT_EQ(rig.errors, c.errors) << c.name;
        const bool retried =
            std::find(rig.traces.begin(), rig.traces.end(),
                      "[CustomAssetManager] CustomAssetManager #3790 Texture upload retry") !=
            rig.traces.end();
        EXPECT_EQ(retried, c.answer == 3790) << c.name;
    }
}

// A refused address gives an ioError event and no stored object, but does not hold up the queue or
// add to the error list.
TEST_F(CustomAssetManagerTest, AddressesLoadOnlyFromAllowedPlacesAndTypeByContent)
{
    std::filesystem::create_directories(files.dir.path() / "app");
    files.raw("app/data.json", R"({"a": 1})");
    AssetUrlLoader urls({files.dir.path() / "app", files.dir.path() / "storage", "game.example"}, nullptr,
                        [this](std::function<void()> f, double ms) { rig.timers.add(std::move(f), ms); });
    AssetServices services = rig.services();
    std::vector<std::string> fetched;
    // Answers one address by itself, at once and inside the call, and hands the others to the real
    // loader with its two folders and one host.
    services.loadUrl = [&](const std::string& url, std::function<void(UrlLoadResult)> done) {
        fetched.push_back(url);
        // The address has no file extension, so only the content type audio/mpeg can tell the
        // manager to store the bytes as a sound.
        if (url == "https://game.example/voice") {
            done({native::Bytes{1, 2, 3}, "audio/mpeg", false, {}});
            return;
        }
        urls.load(url, std::move(done));
    };
    const auto assets = manager(services);
    assets->enqueueWithName(std::string("app:/data.json"), "data");
    assets->enqueueWithName(std::string("https://game.example/voice"), "voice");
    assets->enqueueWithName(std::string("https://evil.example/x.json"), "evil");
    // Begins with the allowed scheme but climbs out of the app folder, so the check must look at
    // the resolved place and not just at the prefix.
    assets->enqueueWithName(std::string("app:/../secret.json"), "secret");
    EXPECT_EQ(load(*assets), 1.0);
    EXPECT_TRUE(assets->hasObject("data"));
    EXPECT_TRUE(assets->getSound("voice"));
    EXPECT_FALSE(assets->hasObject("evil"));
    // Sorted because the order in which the two failures arrive is not part of what is tested.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"ioError app:/../secret.json",
                                                "ioError https://evil.example/x.json"}));
    EXPECT_TRUE(rig.errors.empty()) << "address loads raise nothing";
}

TEST_F(CustomAssetManagerTest, PlaysStoredSoundsOnItsBackend)
{
    auto backend = std::make_shared<engine::RecordingBackend>();
    AssetServices services = rig.services();
    services.audio = backend;
    const auto assets = manager(services);
    assets->addSound("se_001", std::make_shared<engine::Sound>("se_001", std::vector<std::int16_t>(88200)));
    const auto channel = assets->playSound("se_001", 10, 2);
    ASSERT_TRUE(channel);
    // Must stop the test here, since back() on an empty log is undefined.
    ASSERT_FALSE(backend->log().empty());
    EXPECT_EQ(backend->log().back().sound, "se_001");
    EXPECT_EQ(backend->log().back().startMs, 10);
    EXPECT_EQ(backend->log().back().repeats, 2);
    // An unknown name gives an empty channel instead of an error.
    EXPECT_FALSE(assets->playSound("none"));
}

// The decoder is handed the raw bytes and a callback, and the queue counts the sound as unfinished
// until that callback runs.
TEST_F(CustomAssetManagerTest, SoundsDecodedElsewhereEndTheQueueOnlyOnceHandedBack)
{
    struct Decode {
        native::Bytes bytes;
        std::string name;
        std::function<void(std::shared_ptr<engine::Sound>)> done;
    };
    std::vector<Decode> decodes;
    AssetServices services = rig.services();
    // Only stores the job, so the test can look at the manager in the middle of a decode.
    services.decodeSoundAsync = [&decodes](native::Bytes bytes, std::string name, auto done) {
        decodes.push_back({std::move(bytes), std::move(name), std::move(done)});
    };
    const auto assets = manager(services);
    assets->enqueue({std::filesystem::path(files.raw("m_015.mp3", "ID3 music"))});
    assets->enqueue({std::filesystem::path(files.rqz("caution.rqz"))});
    double last = -1;
    assets->loadQueue([&](double ratio) { last = ratio; });
    rig.finish();
    // The timers have run out and the other file is done, so the held decode alone keeps progress
    // under 1.
    EXPECT_LT(last, 1.0);
    ASSERT_EQ(decodes.size(), 1U);
    EXPECT_EQ(std::string(decodes[0].bytes.begin(), decodes[0].bytes.end()), "ID3 music");
    EXPECT_EQ(decodes[0].name, files.path("m_015.mp3"));
    EXPECT_FALSE(assets->getSound(files.path("m_015.mp3")));

    // The sound calls itself m_015 but is found below under the full file path: the queue's name
    // is the key, not the sound's own.
    decodes[0].done(std::make_shared<engine::Sound>("m_015", std::vector<std::int16_t>(4)));
    rig.finish();
    EXPECT_EQ(last, 1.0);
    EXPECT_TRUE(assets->getSound(files.path("m_015.mp3")));
    EXPECT_TRUE(rig.errors.empty());
}

TEST_F(CustomAssetManagerTest, ASoundHandedBackAfterTheManagerWentIsDropped)
{
    std::function<void(std::shared_ptr<engine::Sound>)> late;
    AssetServices services = rig.services();
    services.decodeSoundAsync = [&late](native::Bytes, std::string, auto done) { late = std::move(done); };
    {
        // The inner scope gives up the test's reference to the manager while late, declared
        // outside, keeps the decode callback.
        const auto assets = manager(services);
        assets->enqueue({std::filesystem::path(files.raw("v.mp3", "ID3"))});
        (void)load(*assets);
    }
    ASSERT_TRUE(late);
    // The progress callback from load() refers to a finished call by now, so the late sound must
    // not reach it.
    late(std::make_shared<engine::Sound>("v", std::vector<std::int16_t>(4)));
    EXPECT_TRUE(rig.errors.empty());
}

TEST_F(CustomAssetManagerTest, BulkEnqueueWalksFoldersAndSkipsHiddenAndMissingFiles)
{
    files.raw("tree/a.xml", "<a/>");
    files.raw("tree/.hidden", "x");
    files.raw("tree/sub/b.txt", "b");
    const auto assets = manager(rig.services());
    // One list mixes a folder, a bundled name, a missing file, a nested list and an unsupported
    // int. Four assets remain: two from the folder, one string and one from the nested list.
    assets->enqueue({std::filesystem::path(files.path("tree")), std::string("font/powerFont.fntz"),
                     std::filesystem::path(files.path("gone.png")),
                     std::any(std::vector<CustomAssetManager::Asset>{std::string("se/se_002.mp3")}),
                     std::any(3)});
    EXPECT_EQ(assets->numQueuedAssets(), 4U);
    std::vector<std::string> queued;
    for (const auto& line : rig.traces) {
        if (line.starts_with("[CustomAssetManager] Enqueuing '")) {
            // The prefix up to and including the opening quote is 32 characters; taking 33 off the
            // length also drops the closing quote.
            queued.push_back(line.substr(32, line.size() - 33));
        }
    }
    // Files found by path keep the full path as their name, while plain strings are cut to the
    // base name without extension.
    EXPECT_EQ(queued, (std::vector<std::string>{files.path("tree/a.xml"), files.path("tree/sub/b.txt"),
                                                "powerFont", "se_002"}));
    const auto logged = [&](const std::string& text) {
        return std::find(rig.traces.begin(), rig.traces.end(), "[CustomAssetManager] " + text) !=
               rig.traces.end();
    };
    EXPECT_TRUE(logged("File or directory not found: '" + files.path("gone.png") + "'"));
    // The text of typeid(int).name() differs between compilers, so the expected line is built from
    // the same call.
    EXPECT_TRUE(logged(std::string("Ignoring unsupported asset type: ") + typeid(int).name()));
}

} // namespace
} // namespace vesk::common
