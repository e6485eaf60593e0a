#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/adventure/scenario/ScenarioProjectPlan.hpp"
#include "vesk/adventure/scenario/ScenarioUrlLoader.hpp"

#include "vesk/common/display/Projects.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/FrameLoop.hpp"
#include "engine/display/Juggler.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "ScenarioTestSupport.hpp"
#include "support/ErrorTexts.hpp"
#include "support/FakeAssets.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace vesk::adventure::scenario {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// The smallest scenario these tests need. The title tells which of several files was read.
std::string titled(const std::string& title)
{
    return "<scenario title='" + title + "'><scenes><scene id='s1'/></scenes></scenario>";
}

native::Bytes compress(const std::string& text)
{
    return native::ZContainer::write(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A resource directory in a temporary folder, with the prologue's folder in it.
class ScenarioFilesTest : public ::testing::Test {
protected:
    // The directories must be set before the resource directory is created and asked for. The
    // folder lies four levels below it, and the tests with relative paths count on that depth.
    void SetUp() override
    {
        utils::AssetUtil::setDirectories({dir / "storage", dir / "app", std::nullopt, "1.0.0"});
        utils::AssetUtil::initNativeResDir();
        folder = utils::AssetUtil::resDir() + "/adv/scenario/story_main/story_main_00/";
        fs::create_directories(folder);
    }

    // Creates the parent folders as needed and writes in binary mode, so compressed bytes reach
    // the disk unchanged.
    void write(const std::string& path, std::span<const std::uint8_t> bytes)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeText(const std::string& path, const std::string& text)
    {
        write(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    vesk::testing::TempDirectory dir{"vesk-scenario"};
    std::string folder;
};

// --- The blocking readers.

TEST_F(ScenarioFilesTest, BothFormsGiveOneIdAndTheCompressedFormWins)
{
    const std::string plain = folder + "story_main_00.xml";
    writeText(plain, titled("plain"));
    // The compressed form has the same path with a z added. The two titles differ, so the checks
    // below can tell which one was opened.
    write(plain + "z", compress(titled("packed")));

    EXPECT_EQ(Scenario::loadPlainFromFile(plain)->id, "story_main_00");
    const auto packed = Scenario::loadCompressedFromFile(plain + "z");
    EXPECT_EQ(packed->id, "story_main_00");
    EXPECT_EQ(packed->baseDir, folder);
    // The id is given without a suffix. Both files exist at this point and the compressed one
    // wins. Once it is removed, the plain one is used.
    EXPECT_EQ(Scenario::loadRelativePath(folder, "story_main_00")->title, "packed");
    fs::remove(plain + "z");
    EXPECT_EQ(Scenario::loadRelativePath(folder, "story_main_00")->title, "plain");
    fs::remove(plain);
    try {
        (void)Scenario::loadRelativePath(folder, "story_main_00");
        ADD_FAILURE() << "no file, no scenario";
    } catch (const engine::Error& e) {
        // With both forms gone, the error names the plain path.
        EXPECT_EQ(std::string(e.what()), "Scenario file not found: " + plain);
    }
}

TEST_F(ScenarioFilesTest, RelativeLoadsStayInsideTheResourceDirectory)
{
    // Going up is allowed as long as the target is still inside the resource directory, here a
    // neighbouring folder.
    writeText(folder + "../story_main_01/story_main_01_01.xml", titled("next"));
    EXPECT_EQ(Scenario::loadRelativePath(folder, "../story_main_01/story_main_01_01")->title, "next");

    // A scenario beside the resource directory, which a jump must never open.
    writeText((dir / "storage" / "outside.xml").string(), titled("outside"));
    writeText((dir / "storage" / "outside.xmlz").string(), titled("outside"));
    // Four steps up lead to the resource directory itself, so these five lead out of it.
    const std::string up = "../../../../../";
    for (const std::string& id :
         std::vector<std::string>{up + "storage/outside", up + up + "storage/outside", "/etc/passwd",
                                  "file:///etc/passwd", "a\\b", "../../../../../outside"}) {
        try {
            (void)Scenario::loadRelativePath(folder, id);
            ADD_FAILURE() << id << " was opened";
        } catch (const engine::Error& e) {
            // A refused id gives the same error as a missing file. The path in it is folder and id
            // simply joined, with the steps up left as they are.
            EXPECT_EQ(std::string(e.what()), "Scenario file not found: " + folder + id + ".xml");
        }
    }
    // Exactly four steps up is still inside, so this id is looked up and just not found. The error
    // therefore shows the resolved path.
    try {
        (void)Scenario::loadRelativePath(folder, "../../../../outside");
        ADD_FAILURE() << "no such file in the resource directory";
    } catch (const engine::Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Scenario file not found: " + utils::AssetUtil::resDir() + "/outside.xml");
    }
}

// One way to spoil a valid compressed file. The function edits the bytes in place, and the name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct DamageCase {
    const char* name;
    std::function<void(native::Bytes&)> damage;
};

class DamagedFileTest : public ScenarioFilesTest, public ::testing::WithParamInterface<DamageCase> {};

// Replaces the top two bits of the fourth byte and keeps the lower six, so nothing else in the
// header changes.
void setTopBits(native::Bytes& z, std::uint8_t bits)
{
    z[3] = static_cast<std::uint8_t>((z[3] & 0x3F) | bits);
}

TEST_P(DamagedFileTest, FailsAsAnInvalidFormat)
{
    native::Bytes z = compress(readFixture("story_main_00.xml"));
    GetParam().damage(z);
    const std::string file = folder + "story_main_00.xmlz";
    write(file, z);
    // An intact plain file lies beside the damaged one. Reading it instead would hide the damage,
    // so the relative load has to fail as well.
    writeText(folder + "story_main_00.xml", titled("plain"));
    // Both ways of loading must give the same text, naming the compressed file.
    for (const auto& load : std::vector<std::function<void()>>{
             [&] { (void)Scenario::loadCompressedFromFile(file); },
             [&] { (void)Scenario::loadRelativePath(folder, "story_main_00"); }}) {
        try {
            load();
            ADD_FAILURE() << "a damaged file read";
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid file format: " + file);
        }
    }
}

// The top-bit cases try 00, 10 and 11, which leaves out 01. The body cases leave the first four
// bytes alone, and headerOnly cuts the file to three bytes, one short of them.
INSTANTIATE_TEST_SUITE_P(
    Variants, DamagedFileTest,
    ::testing::Values(DamageCase{"topBits00", [](native::Bytes& z) { setTopBits(z, 0x00); }},
                      DamageCase{"topBits10", [](native::Bytes& z) { setTopBits(z, 0x80); }},
                      DamageCase{"topBits11", [](native::Bytes& z) { setTopBits(z, 0xC0); }},
                      DamageCase{
                          "damagedBody",
                          [](native::Bytes& z) { std::fill(z.begin() + 4, z.end(), std::uint8_t{0xFF}); }},
                      DamageCase{"truncatedBody", [](native::Bytes& z) { z.resize(z.size() / 2); }},
                      DamageCase{"headerOnly", [](native::Bytes& z) { z.resize(3); }},
                      DamageCase{"sizeBeyondTheLimits",
                                 [](native::Bytes& z) {
                                     // 0x7F has 01 as its top two bits, the pattern the other
                                     // cases leave out, and every other bit of the four bytes is
                                     // set. The failure therefore has to come from those bits and
                                     // not from the top two.
                                     z[0] = z[1] = z[2] = 0xFF;
                                     z[3] = 0x7F;
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The asynchronous loader on the hand-driven frame loop.

class ScenarioUrlLoaderTest : public ScenarioFilesTest {
protected:
    // The base must run first, since the folder it creates is part of the url.
    void SetUp() override
    {
        ScenarioFilesTest::SetUp();
        loop.setUncaughtErrorHandler(vesk::testing::collectErrorTexts(uncaught));
        url = folder + "story_main_00.xml";
    }

    // Replaces any loader from before and sets the error handler ahead of load. The recorded
    // ratios are not cleared, so a second start adds to the same list.
    void start(const std::string& loadUrl)
    {
        loader = std::make_unique<ScenarioUrlLoader>(loadUrl, files, juggler);
        loader->errorHandler = [this](const std::string& message) { errors.push_back(message); };
        loader->load([this](double ratio) { ratios.push_back(ratio); });
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            loop.step();
        }
    }

    engine::FrameLoop loop;
    engine::Juggler juggler;
    vesk::testing::ScriptedFileLoader files;
    std::vector<std::string> deliveryErrors;
    // The native loader's completions arrive between frames, as the status drain hands them over.
    engine::Subscription drain = loop.addFrameHook([this] {
        // Hands over everything that is waiting, so a file requested before a frame arrives in
        // that frame.
        while (files.deliverOne(deliveryErrors)) {
        }
    });
    engine::Subscription schedule =
        loop.addFrameListener([this](double seconds) { juggler.advanceTime(seconds); });
    // Stands in for drawing by noting the ratio once a frame. A step that came and went within one
    // frame would be missing from this list.
    engine::Subscription draw = loop.addFrameListener([this](double) {
        if (loader) {
            drawn.push_back(loader->ratio());
        }
    });
    // Declared after the file loader and the juggler it is built on, so it is destroyed before
    // them.
    std::unique_ptr<ScenarioUrlLoader> loader;
    std::string url;
    std::vector<double> ratios;
    std::vector<double> drawn;
    std::vector<std::string> errors;
    std::vector<std::string> uncaught;
};

TEST_F(ScenarioUrlLoaderTest, ReportsThreeStepsAndDrawsHalfwayBeforeTheParse)
{
    writeText(url, readFixture("story_main_00.xml"));
    start(url);
    // The first step is reported from inside load, before any frame has run.
    EXPECT_EQ(ratios, std::vector<double>{0.01});
    frames(5);
    EXPECT_EQ(ratios, (std::vector<double>{0.01, 0.5, 1.0}));
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 0.5), drawn.end()) << "a frame drew 50 %";
    ASSERT_TRUE(loader->result());
    EXPECT_EQ(loader->result()->id, "story_main_00");
    EXPECT_EQ(loader->result()->scenes.size(), 1U);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(uncaught.empty());
}

TEST_F(ScenarioUrlLoaderTest, TakesEitherSuffixAndPrefersTheCompressedFile)
{
    writeText(url, titled("plain"));
    // Only the plain file exists here. The suffix is recognised in capitals, the url is brought to
    // its .xml form, and the load falls back to the plain file.
    start(folder + "story_main_00.XMLZ");
    EXPECT_EQ(loader->url(), url);
    frames(5);
    ASSERT_TRUE(loader->result());
    EXPECT_EQ(loader->result()->title, "plain");

    write(url + "z", compress(titled("packed")));
    // Both files exist now, so the compressed one is read, while url and id stay those of the
    // plain form.
    start(url + "z");
    EXPECT_EQ(loader->url(), url);
    frames(5);
    ASSERT_TRUE(loader->result());
    EXPECT_EQ(loader->result()->title, "packed");
    EXPECT_EQ(loader->result()->id, "story_main_00");
}

TEST_F(ScenarioUrlLoaderTest, AMissingFileReachesTheErrorHandlerOnce)
{
    start(url);
    frames(5);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_NE(errors[0].find(url), std::string::npos) << errors[0];
    EXPECT_EQ(loader->result(), nullptr);
    // The ratio stays at the first step, since 0.5 is reported only after a file has arrived.
    EXPECT_EQ(ratios, std::vector<double>{0.01});
}

TEST_F(ScenarioUrlLoaderTest, AParseErrorGoesToTheUncaughtHandlerAndStopsAtHalf)
{
    // The enter element lacks its anime attribute, so the file arrives normally and only the parse
    // fails.
    writeText(url, inParagraph("<enter ref='c' x='0' y='0'/>"));
    start(url);
    frames(5);
    // The parse runs later from the frame loop, outside any call of the test. Its exception
    // therefore ends in the loop's handler, and the loader's own error handler hears nothing.
    EXPECT_EQ(uncaught, std::vector<std::string>{"属性値の設定が必要です: enter.anime"});
    EXPECT_EQ(ratios, (std::vector<double>{0.01, 0.5}));
    EXPECT_EQ(loader->ratio(), 0.5);
    EXPECT_EQ(loader->result(), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScenarioUrlLoaderTest, ADestroyedLoaderCallsNothingAfterwards)
{
    writeText(url, readFixture("story_main_00.xml"));
    start(url);
    // Destroyed while its file is still on the way, so the delivery in the next frame finds no
    // loader to report to.
    loader.reset();
    frames(5);
    EXPECT_EQ(ratios, std::vector<double>{0.01}) << "the late completion is dropped";

    start(url);
    // One frame delivers the file and reports 0.5, with the parse still waiting. Destroying the
    // loader now tests the other pending step.
    loop.step();
    ASSERT_EQ(ratios.back(), 0.5);
    const std::size_t seen = ratios.size();
    loader.reset();
    frames(5);
    EXPECT_EQ(ratios.size(), seen) << "the delayed parse is cancelled";
    EXPECT_TRUE(uncaught.empty());
    // The waiting parse must also be gone from the juggler and not merely do nothing.
    EXPECT_EQ(juggler.size(), 0U);
}

// --- Asset queue and project list.

TEST(ScenarioAssetsTest, QueuesDeclaredFilesUnderTheirIdsInOrder)
{
    // The folder of the path given here is the base for relative sources, so dir below has to
    // match it.
    const auto scenario = read(readFixture("story_full.xml"), "/res/adv/scenario/main/story_full.xml");
    const auto assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    scenario->enqueueAssets(*assets);
    const std::string dir = "/res/adv/scenario/main/";
    // Compared as an ordered list of path and id. Sounds and animations inside an effect are
    // queued under their own ids.
    EXPECT_EQ(assets->queuedFiles(), (std::vector<std::pair<std::string, std::string>>{
                                         {dir + "cast/mika.ssae", "mika"},
                                         {"/res/adv/scenario/common/effect/sparkle.ssaez", "sparkle"},
                                         {dir + "sound/bgm_sea.mp3", "bgm_sea"},
                                         {dir + "sound/v_001.mp3", "v_001"},
                                         {dir + "image/bg_room.png", "bg_room"},
                                         {dir + "sound/se_glow.mp3", "se_glow"},
                                         {dir + "effect/glow.ssae", "glow"},
                                         {dir + "effect/glow_b.ssae", "glow_b"},
                                     }));
}

TEST(ScenarioAssetsTest, DuplicateIdsAreBothQueuedAndRefusedNamesNotAtAll)
{
    // Sources start from /res/adv/scenario/story/. Three steps up give /res/c.png, which is
    // accepted, while four would leave /res and are refused, as is the web address. The avatar
    // names no file, so it queues nothing.
    const auto scenario =
        read("<scenario><defs><sound id='s' src='a.mp3'/><sound id='s' src='b.mp3'/>"
             "<cast id='out' src='../../../../x.ssae'/><sound id='web' src='http://host/y.mp3'/>"
             "<avatar id='av' characterId='1'/><background id='ok' src='../../../c.png'/>"
             "</defs></scenario>");
    const auto assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    scenario->enqueueAssets(*assets);
    const std::string dir = "/res/adv/scenario/story/";
    // Both files with the id s stay in the queue in the order of their declaration, since queueing
    // does not remove duplicates.
    EXPECT_EQ(assets->queuedFiles(), (std::vector<std::pair<std::string, std::string>>{
                                         {dir + "a.mp3", "s"}, {dir + "b.mp3", "s"}, {"/res/c.png", "ok"}}));
}

// Turns a missing limit into an empty list, so that vectors can be compared without a null check.
std::vector<std::string> targets(const ScenarioProjectPlan::ProjectRequest& request)
{
    return request.options->targetAnimes() ? *request.options->targetAnimes() : std::vector<std::string>{};
}

TEST(ScenarioProjectPlanTest, OneProjectPerPlayedAnimationLimitedToItsAnimes)
{
    // The cast is used by an enter and a cue, so its two animations meet in one project. The play
    // names the effect, but the project belongs to the animation inside it. Nothing plays unused
    // or out.
    const auto scenario =
        read(inParagraph("<enter ref='c' anime='idle' x='0' y='0'/><cue ref='c' anime='talk'/>"
                         "<play ref='fx' anime='burst' x='0' y='0'/>",
                         "<cast id='c' src='c.ssae'/><animation id='unused' src='u.ssae'/>"
                         "<effect id='fx'><animation id='fxa' src='fx/a.ssaez'/></effect>"
                         "<cast id='out' src='../../../../o.ssae'/>"));
    const auto assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    const auto plan = ScenarioProjectPlan::of(*scenario, *assets);
    ASSERT_EQ(plan.projects.size(), 2U);
    EXPECT_EQ(plan.projects[0].id, "c");
    EXPECT_EQ(plan.projects[0].url, "/res/adv/scenario/story/c.ssae");
    // The algorithm follows the suffix: none for .ssae, and the one of the shared native options
    // for .ssaez.
    EXPECT_EQ(plan.projects[0].options->compressionAlgorithm(), "");
    EXPECT_EQ(targets(plan.projects[0]), (std::vector<std::string>{"idle", "talk"}));
    EXPECT_EQ(plan.projects[1].id, "fxa");
    EXPECT_EQ(plan.projects[1].options->compressionAlgorithm(),
              common::Projects::nativeOpts()->compressionAlgorithm());
    EXPECT_EQ(targets(plan.projects[1]), std::vector<std::string>{"burst"});
    EXPECT_EQ(plan.projects[1].preloadedXml, nullptr);
    // Declared animations that no node plays are only listed by id, so that no project is
    // requested for them.
    EXPECT_EQ(plan.withoutAnimeList, (std::vector<std::string>{"unused", "out"}));
    EXPECT_TRUE(plan.catalogue.empty());
    EXPECT_TRUE(plan.avatars.empty());
}

TEST(ScenarioProjectPlanTest, AnAvatarDeclarationAddsTheAvatarProjectsAndOneDressedAvatar)
{
    const auto scenario = read("<scenario><defs><avatar id='hero' characterId='3' face='face/f1'/>"
                               "<avatar id='guest' characterId='4'/></defs></scenario>");
    const auto assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    const auto plan = ScenarioProjectPlan::of(*scenario, *assets);
    // Two avatars are declared, yet each shared avatar project appears once.
    ASSERT_EQ(plan.catalogue.size(), 2U);
    EXPECT_EQ(plan.catalogue[0].id, common::Projects::AVATAR().id);
    EXPECT_EQ(plan.catalogue[1].id, common::Projects::AVATAR_EFFECT().id);
    EXPECT_EQ(plan.catalogue[1].url, common::Projects::AVATAR_EFFECT().url);
    // The plan limits the effect project to the one animation stories use. This has to be set on a
    // copy, because the shared catalogue entry must stay without a limit.
    EXPECT_EQ(*plan.catalogue[1].loaderOptions->targetAnimes(),
              std::vector<std::string>{"avatar_effect_story"});
    EXPECT_EQ(common::Projects::AVATAR_EFFECT().loaderOptions->targetAnimes(), nullptr)
        << "the catalogue stays";
    ASSERT_EQ(plan.avatars.size(), 2U);
    EXPECT_EQ(plan.avatars[0].id, "hero");
    EXPECT_EQ(plan.avatars[0].charId, 3);
    // The face attribute is a short name, and the plan's clothes hold the full path below the
    // common clothes folder.
    EXPECT_EQ(plan.avatars[0].clothes->face()->path, "/common/image/clothes/face/f1");
    // Without a face attribute the avatar still gets a clothes object, but an empty one.
    EXPECT_TRUE(plan.avatars[1].clothes->isEmpty());
    EXPECT_TRUE(plan.projects.empty());
}

} // namespace
} // namespace vesk::adventure::scenario
