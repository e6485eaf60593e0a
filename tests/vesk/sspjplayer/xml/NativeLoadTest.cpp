/*
 * Runs the loader manager against real fixture files, with file reads recorded, texture uploads
 * scripted and time moved by stepping a frame loop. The fixture joins the native bridge, a juggler
 * and the textures into one loader context. A test queues jobs on the manager, starts it, and
 * steps frames until a callback or a counter shows the outcome. It then compares the files read,
 * the textures made and the project built. Worker results reach the loaders through the status
 * drain attached to the loop, so the loop has to be stepped for a load to finish.
 */
#include "vesk/sspjplayer/data/SsaeProject.hpp"
#include "vesk/sspjplayer/util/AltCompressionAlgorithm.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SsceLoader.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "vesk/external/NativeUtil.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/app/FrameLoop.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include "support/RecordingNativeExtension.hpp"
#include "support/SspjResources.hpp"

#include <chrono>
#include <set>

namespace vesk::sspjplayer {
namespace {

namespace fs = std::filesystem;
using Reads = std::multiset<std::string>;

using RecordingExtension = testing::RecordingNativeExtension;

// The screen-area rule of the screens' resolver, for the areas the fixtures use.
class ScreenAreas final : public common::IPathResolver {
public:
    // Adds "all/" in front of a path whose first directory is a known area: "quest/a.ssce" becomes
    // "all/quest/a.ssce". For other paths, such as "avatar/x", it returns nullopt.
    [[nodiscard]] std::optional<std::string> resolvePath(const std::string& path) const override
    {
        const std::string area = path.substr(0, path.find('/'));
        // The slash is tested separately because without one find gives npos and substr returns
        // the whole name, so a plain file called "common" would otherwise pass as an area.
        if (path.find('/') != std::string::npos && (area == "common" || area == "quest")) {
            return "all/" + path;
        }
        return std::nullopt;
    }
};

// The renderer's textures, with the context loss and the asynchronous uploads in the test's hands.
class ScriptedTextures final : public ITextureBackend {
public:
    explicit ScriptedTextures(engine::Renderer& renderer) : real_(renderer) {}

    // Reads the flag on each call, so a test can lose and regain the context between two frames.
    [[nodiscard]] bool contextLost() const override { return lost; }
    [[nodiscard]] int maxTextureSize() const override { return maxSize; }
    std::shared_ptr<engine::Texture> createTexture(int w, int h, double scale,
                                                   const engine::TextureOptions& options) override
    {
        return real_.createTexture(w, h, scale, options);
    }
    // The expectation here holds for each test in the file: a synchronous upload during a context
    // loss fails the test that caused it.
    void upload(engine::Texture& texture, std::span<const std::uint8_t> bgra) override
    {
        EXPECT_FALSE(lost);
        ++uploads;
        real_.upload(texture, bgra);
    }
    // Keeps just the callback and drops the pixels, so the upload stays open until the test calls
    // the stored function with a result code of its choice.
    void uploadAsync(engine::Texture&, std::span<const std::uint8_t>, std::function<void(int)> done) override
    {
        pendingAsync.push_back(std::move(done));
    }
    // Unlike upload, this may run while the context is lost; the restore test sets the flag first
    // and then counts three clears.
    void clear(engine::Texture& texture) override
    {
        ++clears;
        real_.clear(texture);
    }
    void setRestoreAction(engine::Texture& texture, std::function<void()> action) override
    {
        real_.setRestoreAction(texture, std::move(action));
    }

    bool lost = false;
    // Large enough for the fixture images. One test lowers it to 8 so that an image 16 pixels wide
    // is refused.
    int maxSize = 4096;
    int uploads = 0;
    int clears = 0;
    // Callbacks in the order the uploads were requested, which follows the order the images arrive
    // in and not the order the jobs were added.
    std::vector<std::function<void(int)>> pendingAsync;

private:
    RendererTextureBackend real_;
};

// Device facts under which DeviceUtil::asyncTextureEnabled() is true, which sends images through
// uploadAsync.
class IosFacts final : public utils::DeviceUtil::Facts {
public:
    [[nodiscard]] std::string manufacturer() const override { return "iOS Test"; }
    [[nodiscard]] std::string osDescription() const override { return "iPhone OS 16.1"; }
    [[nodiscard]] native::DeviceInfo deviceInfo() const override { return {"iPhone", "16.1"}; }
};

class NativeLoadTest : public ::testing::Test {
protected:
    // Directories are set before the resource directory is initialised, since its place derives
    // from them. A failed ASSERT in SetUp makes googletest skip the test body, so no test runs
    // without its loader threads.
    void SetUp() override
    {
        utils::AssetUtil::setDirectories({.storage = resources.storage()});
        utils::AssetUtil::initNativeResDir();
        ASSERT_EQ(bridge.asyncLoaderInit(4), 0);
        // Errors that end up in the loop are kept as text, so a test can check them next to the
        // job failures. An exception not derived from std::exception would leave this handler
        // again.
        loop.setUncaughtErrorHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                uncaught.push_back(e.what());
            }
        });
        auto ctx = std::make_shared<LoaderContext>();
        ctx->nativeUtil = &bridge;
        ctx->juggler = &juggler;
        ctx->textures = &textures;
        // Log lines hold the cause of a failure, while the failure texts name just the job; tests
        // look in both.
        ctx->log = [this](const std::string& line) { trace.push_back(line); };
        context = ctx;
        manager = std::make_unique<SspjLoaderManager>(context);
        manager->pathResolver = std::make_shared<ScreenAreas>();
    }
    // The facts belong to DeviceUtil and not to the fixture, so they would stay in force for later
    // tests if they were not reset here.
    void TearDown() override { utils::DeviceUtil::useFacts(nullptr); }

    // Steps frames until `done` holds; the workers run in real time, so a deadline bounds it.
    template <typename Done>
    void stepUntil(Done done, int atLeastFrames = 0)
    {
        // The 20 seconds also cut short the minimum number of frames. With atLeastFrames at 30,
        // the loop steps 30 times even if the condition holds from the start, which gives an
        // unwanted action the chance to show itself.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int frame = 0; (frame < atLeastFrames || !done()) && std::chrono::steady_clock::now() < deadline;
             ++frame) {
            loop.step();
        }
        // An ASSERT in a helper leaves the helper but not the test that called it, so callers
        // check the result again before they use it.
        ASSERT_TRUE(done());
    }

    // Starts the batch and steps until it ends either way. A batch ends in one of the two
    // callbacks, so waiting for completions alone would run into the deadline whenever a job
    // fails.
    void run()
    {
        manager->start(
            [this](SspjLoaderManager&) { ++completions; },
            [this](SspjLoaderManager&, const std::vector<std::string>& texts) { failures = texts; });
        stepUntil([this] { return completions > 0 || !failures.empty(); });
    }

    // The reads since the last call, relative to the resource directory.
    Reads takeReads()
    {
        // A multiset keeps repeats, so a file that is read twice makes the comparison fail instead
        // of going unnoticed.
        Reads relative;
        for (const std::string& path : extension.reads) {
            // A path outside the resource directory would come out with ".." in it, which the test
            // on names leaving the tree relies on.
            relative.insert(fs::relative(path, resources.res()).generic_string());
        }
        // Emptied so that a second load in the same test is compared by its own reads alone.
        extension.reads.clear();
        return relative;
    }

    // at() throws for an id without a result, which ends the test with an error instead of handing
    // out a null project.
    std::shared_ptr<Project> loaded(const std::string& id) { return manager->result().at(id); }

    // Members are built from top to bottom and destroyed in reverse, so their order matters: the
    // extension needs the drain's queue, and the bridge needs both. The manager and the context
    // come after the bridge, the juggler and the textures because the context holds plain pointers
    // to them.
    testing::SspjResources resources{"vesk-sspj-native"};
    external::StatusDrain drain;
    RecordingExtension extension{drain.queue()};
    external::NativeUtil bridge{extension, drain};
    engine::FrameLoop loop;
    // Connects the drain to the loop. The subscription has to live as long as the test needs
    // results from the workers.
    engine::Subscription hook = drain.attach(loop);
    engine::Juggler juggler;
    // Juggler time moves with the loop's frame time, so work scheduled on the juggler also waits
    // for loop.step().
    engine::Subscription tick = loop.addFrameListener([this](double dt) { juggler.advanceTime(dt); });
    engine::SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    engine::Renderer renderer;
    ScriptedTextures textures{renderer};
    LoaderContextPtr context;
    std::unique_ptr<SspjLoaderManager> manager;
    // Shared and const: tests that need other settings derive their own options with
    // withTargetAnimes() or clone().
    std::shared_ptr<const LoaderOptions> native =
        std::make_shared<const LoaderOptions>(AltCompressionAlgorithm::NATIVE_LZ4);
    int completions = 0;
    std::vector<std::string> failures;
    std::vector<std::string> trace;
    std::vector<std::string> uncaught;
};

// Nine reads make up this load: the pack, its two anime files, three cell maps and three images.
// The pack lies in the quest area and one of its maps in the common area, so both branches of the
// resolver's rule are needed.
TEST_F(NativeLoadTest, ACataloguePackReadsItsSplitFilesAndTheMapsTheyNeed)
{
    manager->addProject({"AREA", "all/quest/quest_split.ssae", native});
    run();
    ASSERT_EQ(completions, 1) << (failures.empty() ? "" : failures[0]);
    // Stored names end in "z" for the XML kinds and in "rqz" for images. The inner dot of
    // "face.parts" stays, as only the last suffix takes part.
    EXPECT_EQ(takeReads(),
              (Reads{"all/quest/quest_split.ssaez", "all/quest/quest_split/open.xmlz",
                     "all/quest/quest_split/close.xmlz", "all/quest/split_a.sscez",
                     "all/quest/face.parts.sscez", "all/common/parts.sscez", "all/quest/split_a.rqz",
                     "all/quest/face.parts.rqz", "all/common/parts.rqz"}));
    const auto project = loaded("AREA");
    ASSERT_EQ(project->animePacks().size(), 1U);
    const auto pack = project->getAnimePack("quest_split");
    EXPECT_NE(pack->getAnime("open"), nullptr);
    EXPECT_NE(pack->getAnime("close"), nullptr);
    EXPECT_EQ(project->cellMaps().size(), 3U);
    // One disposable per loaded image, which matches the three cell maps.
    EXPECT_EQ(project->disposableObjects().size(), 3U);

    // parts.rqz is 16 x 8 pixels at scale 2: 8 x 4 units, and "frame" takes its right half.
    const auto frame = project->getCell("parts", "frame")->texture();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->scale(), 2.0F);
    EXPECT_EQ(frame->region(), (engine::Rectangle{4, 0, 4, 4}));
    EXPECT_EQ(frame->root().pixelWidth(), 16);
    EXPECT_EQ(project->findCellMaps(pack->cellmapNames())[2]->name(), "parts");
    // The scale belongs to the image and not to the project: "split_a" has 1 while "parts" in the
    // same project has 2.
    EXPECT_EQ(project->getCell("split_a", "smile")->texture()->scale(), 1.0F);
}

TEST_F(NativeLoadTest, TargetAnimesNarrowWhatIsRead)
{
    manager->addProject({"OPEN", "all/quest/quest_split.ssae", native->withTargetAnimes({"open"})});
    run();
    ASSERT_EQ(completions, 1);
    // Three of the nine reads drop out compared with the full load: close.xmlz, and the map and
    // image of "face.parts", which "open" does without.
    EXPECT_EQ(takeReads(), (Reads{"all/quest/quest_split.ssaez", "all/quest/quest_split/open.xmlz",
                                  "all/quest/split_a.sscez", "all/common/parts.sscez",
                                  "all/quest/split_a.rqz", "all/common/parts.rqz"}));
    // An anime that was not loaded is reported as a null pointer and not as an error.
    EXPECT_EQ(loaded("OPEN")->getAnimePack()->getAnime("close"), nullptr);

    // An empty target list is not the same as no list: it selects no anime, so the load ends after
    // the pack file and still counts as complete.
    SspjLoaderManager nothing(context);
    nothing.pathResolver = manager->pathResolver;
    nothing.addProject({"NONE", "all/quest/quest_split.ssae", native->withTargetAnimes({})});
    bool done = false;
    // No failure callback is given, so a failed load would show as a stepUntil that runs to its
    // deadline.
    nothing.start([&](SspjLoaderManager&) { done = true; }, {});
    stepUntil([&] { return done; });
    EXPECT_EQ(takeReads(), (Reads{"all/quest/quest_split.ssaez"}));
}

// The pack has a single cell map, which is expected along with its image although a target is
// named. Map and image lie in different directories, avatar/animation and avatar/image.
TEST_F(NativeLoadTest, AOneMapPackLoadsItsMapForAnyTarget)
{
    manager->addProject({"AVATAR", "avatar/animation/avatar.ssae", native->withTargetAnimes({"stand"})});
    run();
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(takeReads(), (Reads{"avatar/animation/avatar.ssaez", "avatar/animation/avatar_head.sscez",
                                  "avatar/image/avatar_head.rqz"}));
}

TEST_F(NativeLoadTest, ReplacementImagesAreReadFromTheTopOfTheResourceDirectory)
{
    // The shared options are const, so the replacement table goes into a mutable copy.
    auto options = native->clone();
    // The key is the cell map's name and the value the image to use in its place. A leading slash
    // means the path starts at the resource directory and not at the map's own directory.
    options->setReplaceCellMaps(std::make_shared<const LoaderOptions::ReplaceTable>(
        LoaderOptions::ReplaceTable{{"avatar_head", "/avatar/image/avatar_head_blank.rqz"}}));
    manager->addProject({"AVATAR", "avatar/animation/avatar.ssae", options});
    run();
    ASSERT_EQ(completions, 1);
    EXPECT_TRUE(takeReads().contains("avatar/image/avatar_head_blank.rqz"));
    // The image path keeps its leading slash as given, even though the file was read from below
    // the resource directory.
    EXPECT_EQ(loaded("AVATAR")->cellMaps()[0]->imagePath(), "/avatar/image/avatar_head_blank.rqz");

    // With the top-level file gone, a file of the same name next to the map is used. This shows
    // the second place that is tried for a replacement image.
    fs::remove(resources.res() / "avatar/image/avatar_head_blank.rqz");
    resources.writeImage("avatar/animation/avatar_head_blank.rqz", 4, 4, 1.0F, 0xFF000000);
    SspjLoaderManager again(context);
    again.addProject({"AVATAR", "avatar/animation/avatar.ssae", options});
    bool done = false;
    again.start([&](SspjLoaderManager&) { done = true; }, {});
    stepUntil([&] { return done; });
    EXPECT_TRUE(takeReads().contains("avatar/animation/avatar_head_blank.rqz"));
}

// The suffix is matched without regard to case here: "a/x.PNG" is read as a/x.rqz. The name has no
// leading slash, so it is taken from the map's directory, all/common.
// AssetUtil::resolveNativeResFile, by contrast, leaves an upper-case ".PNG" as it is.
TEST_F(NativeLoadTest, UpperCasePngIsReadAsRqz)
{
    auto options = native->clone();
    options->setReplaceCellMaps(std::make_shared<const LoaderOptions::ReplaceTable>(
        LoaderOptions::ReplaceTable{{"parts", "a/x.PNG"}}));
    resources.writeImage("all/common/a/x.rqz", 4, 4, 1.0F, 0xFF0000FF);
    manager->addProject({"PARTS", "all/common/parts.ssce", options});
    run();
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(takeReads(), (Reads{"all/common/parts.sscez", "all/common/a/x.rqz"}));
    const auto project = loaded("PARTS");
    // A ".ssce" job loads one cell map by itself, so the project has a map but no anime pack.
    EXPECT_TRUE(project->animePacks().empty());
    ASSERT_EQ(project->cellMaps().size(), 1U);
    EXPECT_NE(project->getCell("", "icon")->texture(), nullptr);
}

TEST_F(NativeLoadTest, AProjectFileLoadsEachPackIntoOneProject)
{
    manager->addUrl("all/quest/quest.sspj", "QUEST", nullptr, nullptr, native);
    run();
    ASSERT_EQ(completions, 1) << (failures.empty() ? "" : failures[0]);
    const Reads reads = takeReads();
    // The project file is read under its plain name, while the packs it lists are read in their
    // "z" form.
    EXPECT_TRUE(reads.contains("all/quest/quest.sspj"));
    EXPECT_TRUE(reads.contains("all/quest/quest_inline.ssaez"));
    EXPECT_TRUE(reads.contains("all/quest/quest_map.rqz"));
    const auto project = loaded("QUEST");
    // Both packs end up in the one project stored under the job's id, not in a result of their
    // own.
    EXPECT_EQ(project->animePacks().size(), 2U);
    EXPECT_EQ(project->getAnimePack("quest_inline")->getAnime("idle")->labels().at("_end"), 59);
    // The cell "wide" leaves its 16 x 8 image and is clipped to it.
    EXPECT_EQ(project->getCell("quest_map", "wide")->texture()->region(), (engine::Rectangle{12, 4, 4, 4}));
}

// Three jobs fail in three ways: an anime file with broken XML, a target the pack does not have,
// and a pack file that does not exist. A target that is not found is an error, unlike an empty
// target list.
TEST_F(NativeLoadTest, BrokenFilesFailTheirBatchWithTheJobName)
{
    // The root element is never closed, so the file can be read and unpacked but not parsed.
    resources.writeZText("all/quest/quest_split/open.xmlz", "<anime><name>open</name>");
    manager->addProject({"BROKEN", "all/quest/quest_split.ssae", native->withTargetAnimes({"open"})});
    manager->addProject({"MISSING", "all/quest/quest_split.ssae", native->withTargetAnimes({"nope"})});
    manager->addProject({"GONE", "all/quest/nothing.ssae", native});
    run();
    EXPECT_EQ(completions, 0);
    // Compared as sets because the order in which the jobs fail is not part of what is tested.
    EXPECT_EQ(std::set<std::string>(failures.begin(), failures.end()),
              (std::set<std::string>{"loading separated anime XML quest_split/open.xmlz",
                                     "loading .ssae all/quest/quest_split.ssae",
                                     "loading .ssae all/quest/nothing.ssae"}));
    // The failure texts do not say why a job failed; the reason, such as the unknown target
    // "nope", is found in the log lines.
    const auto mentions = [this](const std::string& text) {
        return std::any_of(trace.begin(), trace.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("Malformed XML"));
    EXPECT_TRUE(mentions("nope"));
}

TEST_F(NativeLoadTest, NamesThatLeaveTheResourceTreeAreMissingFiles)
{
    // The pack's name becomes the directory of its separate anime files, so "../up" with the anime
    // "x" gives "../up/x.xmlz". The job fails there, and its cell map name does not appear among
    // the failures.
    resources.writeZText(
        "all/quest/evil.ssaez",
        "<p><name>../up</name><animeCellmapList><animeCellmap name='x' mapId='0'/></animeCellmapList>"
        "<cellmapNames><value>../../secret.ssce</value></cellmapNames></p>");
    // This pack has its anime inline, so loading gets as far as the cell map. The name
    // "app:/x.ssce" is joined to the pack's directory and so is looked for as an ordinary file
    // there.
    resources.writeZText(
        "all/quest/evil2.ssaez",
        "<p><name>ok</name><animeList><anime><name>a</name><settings><fps>1</fps><frameCount>1"
        "</frameCount><sortMode>prio</sortMode></settings></anime></animeList>"
        "<cellmapNames><value>app:/x.ssce</value></cellmapNames></p>");
    manager->addProject({"EVIL", "all/quest/evil.ssae", native});
    manager->addProject({"EVIL2", "all/quest/evil2.ssae", native});
    run();
    EXPECT_EQ(std::set<std::string>(failures.begin(), failures.end()),
              (std::set<std::string>{"loading separated anime XML ../up/x.xmlz",
                                     "loading (.ssce) all/quest/app:/x.ssce"}));
    // takeReads gives paths relative to the resource directory, so a read outside it would contain
    // "..".
    for (const std::string& read : takeReads()) {
        EXPECT_EQ(read.find(".."), std::string::npos) << read;
    }
}

// Uses the loader without a manager, so the failure is seen as an event on the JobManager. No
// frame is stepped: the result has to be there when loadImage returns.
TEST_F(NativeLoadTest, AnImageMissingUnderBothNamesFailsBeforeLoadImageReturns)
{
    auto project = std::make_shared<SsaeProject>("all/quest/x.ssce");
    auto jobs = std::make_shared<JobManager>();
    std::vector<std::string> failed;
    // The subscription is held in a variable so that the listener stays registered while the image
    // is loaded.
    const auto listening = jobs->addEventListener(
        JobManager::FAILED, [&](engine::Event& e) { failed.push_back(*e.dataAs<std::string>()); });
    auto loader = SsceLoader::forProject("x.ssce", jobs, project, context);
    loader->setOptions(native);
    auto map = std::make_shared<CellMap>("x", "dir/gone.png", std::vector<std::shared_ptr<Cell>>{});
    loader->loadImage(map);
    // The text names the ".rqz" form although the map asks for "dir/gone.png".
    EXPECT_EQ(failed, (std::vector<std::string>{"native loading image dir/gone.rqz"}));
    // The map joins the project even though its image failed.
    ASSERT_EQ(project->cellMaps().size(), 1U);
    EXPECT_EQ(project->cellMaps()[0], map);
    // The missing file is noticed before a native read is started.
    EXPECT_TRUE(extension.reads.empty());
}

TEST_F(NativeLoadTest, AnImageArrivingWhileTheContextIsLostWaitsForIt)
{
    textures.lost = true;
    manager->addProject({"PARTS", "all/common/parts.ssce", native});
    manager->start([this](SspjLoaderManager&) { ++completions; }, {});
    // The two reads are the cell map and its image. Waiting for them and for 30 frames gives an
    // early upload time to happen, which makes the zero below meaningful.
    stepUntil([this] { return extension.reads.size() == 2 && bridge.runningLoads() == 0; }, 30);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(textures.uploads, 0);
    // Clearing the flag is enough to let the waiting image go on; the test does not start the load
    // again.
    textures.lost = false;
    stepUntil([this] { return completions == 1; });
    EXPECT_EQ(textures.uploads, 1);
    EXPECT_NE(loaded("PARTS")->getCell("", "icon")->texture(), nullptr);
}

TEST_F(NativeLoadTest, AContextLossReadsEachTextureFileAgain)
{
    manager->addProject({"AREA", "all/quest/quest_split.ssae", native});
    run();
    ASSERT_EQ(completions, 1);
    (void)takeReads();
    const int uploads = textures.uploads;
    // Set before the loss is simulated, so the files may be read again while their uploads have to
    // wait.
    textures.lost = true;
    renderer.simulateContextLoss();
    // The clears have happened by the time simulateContextLoss returns, one for each of the three
    // textures.
    EXPECT_EQ(textures.clears, 3);
    stepUntil([this] { return bridge.runningLoads() == 0; }, 30);
    EXPECT_EQ(textures.uploads, uploads);
    textures.lost = false;
    stepUntil([&] { return textures.uploads == uploads + 3; });
    // A restore reads just the image files; cell maps and anime files are not loaded a second
    // time.
    EXPECT_EQ(takeReads(),
              (Reads{"all/quest/split_a.rqz", "all/quest/face.parts.rqz", "all/common/parts.rqz"}));

    // The batch has long ended, so a failed restore can no longer fail a job. It surfaces as an
    // error in the loop, with the full path of the file in its text.
    fs::remove(resources.res() / "all/common/parts.rqz");
    renderer.simulateContextLoss();
    stepUntil([this] { return !uncaught.empty(); });
    EXPECT_EQ(uncaught, (std::vector<std::string>{SsceLoader::RESTORE_FAILED +
                                                  (resources.res() / "all/common/parts.rqz").string()}));
}

TEST_F(NativeLoadTest, AsynchronousUploadsRetryError3790Synchronously)
{
    // Installed before the load starts, since the facts decide which way the images are uploaded.
    utils::DeviceUtil::useFacts(std::make_shared<IosFacts>());
    ASSERT_TRUE(utils::DeviceUtil::asyncTextureEnabled());
    manager->addProject({"A", "all/common/parts.ssce", native});
    manager->addProject({"B", "avatar/animation/avatar_head.ssce", native});
    manager->start([this](SspjLoaderManager&) { ++completions; },
                   [this](SspjLoaderManager&, const std::vector<std::string>& texts) { failures = texts; });
    stepUntil([this] { return textures.pendingAsync.size() == 2; });
    // The retry code leads to a normal upload() of the same image, which succeeds and lets that
    // job finish. Any other code, such as the 7 for the second image, fails its job.
    textures.pendingAsync[0](ITextureBackend::UPLOAD_RETRY_ERROR);
    textures.pendingAsync[1](7);
    EXPECT_EQ(textures.uploads, 1);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "SsceLoader #3790 Texture upload retry"), trace.end());
    // The batch ends inside the second callback, with no further frame.
    ASSERT_EQ(failures.size(), 1U);
    // Which of the two images came second depends on the workers, so the test checks just the
    // start of the text.
    EXPECT_EQ(failures[0].rfind("native loading image ", 0), 0U);
}

// The file exists but its content cannot be unpacked. Two things have to follow: the job fails
// under its own name, and the error also reaches the loop's handler.
TEST_F(NativeLoadTest, ACellMapFileThatFailsNativelyFailsItsJobAndRaises)
{
    const std::string junk = "not a z file";
    testing::writeBytes(resources.res() / "all/quest/quest_map.sscez", junk);
    manager->addProject({"MAP", "all/quest/quest_map.ssce", native});
    run();
    EXPECT_EQ(failures, (std::vector<std::string>{"loading (.ssce) all/quest/quest_map.ssce"}));
    EXPECT_EQ(uncaught, (std::vector<std::string>{"file load error: all/quest/quest_map.ssce"}));
}

TEST_F(NativeLoadTest, AnImageAboveTheTextureLimitFailsItsJob)
{
    // The image is 16 x 8 pixels, so its width is above a limit of 8.
    textures.maxSize = 8;
    manager->addProject({"MAP", "all/quest/quest_map.ssce", native});
    run();
    EXPECT_EQ(failures, (std::vector<std::string>{"native loading image quest_map.rqz"}));
}

TEST_F(NativeLoadTest, DisposingACloneLeavesTheSourcesTexturesAlive)
{
    manager->addProject({"PARTS", "all/common/parts.ssce", native});
    run();
    const auto source = loaded("PARTS");
    const auto copy = source->clone();
    // The clone does not own the textures it shares with its source, so disposing it leaves the
    // source's list of one entry as it was.
    copy->dispose();
    EXPECT_EQ(source->disposableObjects().size(), 1U);
    // The entry without a project is there to show that null results are passed over.
    SspjLoaderManager::disposeResult({{"PARTS", source}, {"none", nullptr}});
    EXPECT_TRUE(source->disposableObjects().empty());
    // Disposing empties the project's list, but the cell still holds its texture object.
    EXPECT_NE(source->getCell("", "icon")->texture(), nullptr);
}

} // namespace
} // namespace vesk::sspjplayer
