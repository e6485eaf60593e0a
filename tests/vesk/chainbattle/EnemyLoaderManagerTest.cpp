/*
 * These tests drive EnemyLoaderManager and ClothedEnemyProject without a network or a real clock.
 * A manager or a copy asks the reader for texts and images, the reader queues its answers, and
 * pump delivers them while it moves the juggler forward, so a test decides how far a load has
 * come. The list of URLs read shows what was shared and what was fetched, and the set of missing
 * names provokes failures. Ids are added before load, and the projects are looked up after its
 * callback.
 */
#include "vesk/chainbattle/EnemyLoaderManager.hpp"

#include "vesk/chainbattle/ClothedEnemyProject.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/IUrlReader.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Juggler.hpp"

#include "engine/display/GlTestContext.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace vesk::chainbattle {
namespace {

// Serves the figure fixtures by file name, whatever the folder, and any ".rqz" as a small image;
// every URL read is recorded. Answers come at the next pump, as a plain reader's do.
class FixtureReader final : public sspjplayer::IUrlReader {
public:
    // The file is read and the missing set consulted when the request is made, so changing the set
    // later does not alter an answer already queued. A name that is listed as missing or cannot be
    // opened answers with nullopt.
    void readText(const std::string& url, std::function<void(std::optional<std::string>)> done) override
    {
        texts.push_back(url);
        const auto name = std::filesystem::path(url).filename();
        std::optional<std::string> text;
        if (!missing.contains(name.string())) {
            std::ifstream in(std::filesystem::path(VESK_FIXTURES) / "sspj/scene" / name);
            if (in) {
                text = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        pending_.push_back([done = std::move(done), text] { done(text); });
    }
    void readImage(const std::string& url,
                   std::function<void(std::optional<sspjplayer::DecodedImage>)> done) override
    {
        images.push_back(url);
        std::optional<sspjplayer::DecodedImage> image;
        if (!missing.contains(std::filesystem::path(url).filename().string())) {
            image = sspjplayer::DecodedImage{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0xFF)};
        }
        pending_.push_back([done = std::move(done), image] { done(image); });
    }
    void flush()
    {
        // An answer may ask for further reads, which append to pending_. Taking the list out first
        // keeps the loop off a vector that is growing and leaves those new reads for the next
        // flush.
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& answer : due) {
            answer();
        }
    }
    [[nodiscard]] std::size_t textsNamed(const std::string& name) const
    {
        // The slash makes the whole file name match, so a longer name with the same ending is not
        // counted.
        return static_cast<std::size_t>(std::count_if(
            texts.begin(), texts.end(), [&](const auto& url) { return url.ends_with("/" + name); }));
    }

    std::vector<std::string> texts;
    std::vector<std::string> images;
    // Holds bare file names with their extension, not URLs, because both read methods compare only
    // the last path component.
    std::set<std::string> missing;

private:
    std::vector<std::function<void()>> pending_;
};

class EnemyLoaderManagerTest : public ::testing::Test {
protected:
    // The context holds plain addresses of fixture members, so whatever uses it must be finished
    // before the fixture goes.
    EnemyLoaderManagerTest()
    {
        auto ctx = std::make_shared<sspjplayer::LoaderContext>();
        ctx->juggler = &juggler;
        ctx->textures = &textures;
        ctx->urls = &reader;
        ctx->log = [](const std::string&) {};
        context = ctx;
    }
    // Each step answers one round of reads and then advances a sixtieth of a second. Reads that
    // are requested by an answer need one more step, so a chain of three takes three. With 0 steps
    // nothing is delivered.
    void pump(int steps = 20)
    {
        for (int i = 0; i < steps; ++i) {
            reader.flush();
            juggler.advanceTime(1.0 / 60);
        }
    }
    // Loads the ids on a manager in plain mode; whether the callback came.
    bool load(EnemyLoaderManager& manager, const std::vector<std::int32_t>& ids)
    {
        for (const auto id : ids) {
            manager.addEnemyId(id);
        }
        bool done = false;
        manager.load([&] { done = true; });
        pump();
        return done;
    }
    // The error text that a load of the ids throws.
    std::string failureOf(const std::vector<std::int32_t>& ids)
    {
        // A fresh manager for each call lets a test ask for the same failure twice without
        // leftovers from the first. The error is raised while load pumps, or earlier, and passes
        // through it to here.
        EnemyLoaderManager manager(context, plain);
        try {
            load(manager, ids);
        } catch (const engine::Error& error) {
            return error.what();
        }
        return "no error";
    }
    static std::shared_ptr<sspjplayer::CellMap> mapOf(const sspjplayer::Project& project,
                                                      const std::string& name)
    {
        for (const auto& map : project.cellMaps()) {
            if (map->name() == name) {
                return map;
            }
        }
        return nullptr;
    }

    // The order matters: textures is built from the renderer in gl, so gl has to be constructed
    // before it and destroyed after it.
    engine::testing::GlTestContext gl;
    engine::Juggler juggler;
    sspjplayer::RendererTextureBackend textures{*gl.renderer};
    FixtureReader reader;
    sspjplayer::LoaderContextPtr context;
    std::shared_ptr<const sspjplayer::LoaderOptions> plain = std::make_shared<sspjplayer::LoaderOptions>();
};

TEST_F(EnemyLoaderManagerTest, EachBaseLoadsOnceAndOnlyTheFigureIdsGetCopies)
{
    EnemyLoaderManager manager(context, plain);
    // Id 3 is added twice on purpose, and 3, 9 and 33 need three different bases. The counts below
    // show one read for each needed base and none for the others.
    ASSERT_TRUE(load(manager, {3, 9, 3, 33}));
    EXPECT_EQ(reader.textsNamed("avatar_hung_a.ssae"), 1U);
    EXPECT_EQ(reader.textsNamed("avatar_hung_b.ssae"), 1U);
    EXPECT_EQ(reader.textsNamed("avatar_enemy.ssae"), 1U);
    EXPECT_EQ(reader.textsNamed("avatar_party.ssae"), 0U);
    EXPECT_EQ(reader.textsNamed("avatar_hung_c.ssae"), 0U);
    EXPECT_EQ(std::count(reader.images.begin(), reader.images.end(), "/avatar/image/avatar_texture_ch16.rqz"),
              1);

    const auto hungA = manager.getProject(3);
    ASSERT_TRUE(hungA);
    EXPECT_EQ(hungA->getAnimePack()->name(), "avatar_hung_a");
    // Id 5 was never added but gets the base loaded for 3. Id 34 below differs: it needs a clothed
    // copy of its own, and copies exist only for ids that were added.
    EXPECT_EQ(manager.getProject(5), hungA) << "a family shares its base";
    EXPECT_EQ(manager.getProject(9)->getAnimePack()->name(), "avatar_hung_b");
    const auto copy = manager.getProject(33);
    ASSERT_TRUE(copy);
    EXPECT_EQ(mapOf(*copy, "avatar_enemy")->imagePath(), "/avatar/image/avatar_texture_ch16.rqz");
    EXPECT_EQ(manager.getProject(40), nullptr);
    EXPECT_EQ(manager.getProject(34), nullptr) << "not added";
    manager.dispose();
    manager.dispose();
    EXPECT_EQ(manager.getProject(3), nullptr);
}

TEST_F(EnemyLoaderManagerTest, TheDefaultFaceKeepsTheBaseTextureAndTheAvatarEnemyWearsTheFixedOutfit)
{
    EnemyLoaderManager manager(context, plain);
    ASSERT_TRUE(load(manager, {32, 31}));
    const auto copy = manager.getProject(32);
    ASSERT_TRUE(copy);
    // The copy of 32 still names the image of the fixture's own map, and no avatar texture was
    // requested at all.
    EXPECT_EQ(mapOf(*copy, "avatar_enemy")->imagePath(), "figure.png");
    EXPECT_TRUE(std::none_of(reader.images.begin(), reader.images.end(), [](const auto& url) {
        return url.find("avatar_texture") != std::string::npos;
    }));
    const auto avatar = manager.getProject(31);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(mapOf(*avatar, "avatar_head")->imagePath(), "/avatar/image/avatar_head_ch06.rqz");
    EXPECT_EQ(mapOf(*avatar, "cl_blank_up")->imagePath(),
              "/common/image/clothes/pclothes/cl_pclothes_ch06_01_up.rqz");
}

TEST_F(EnemyLoaderManagerTest, NoIdsCompleteAtOnce)
{
    EnemyLoaderManager manager(context, plain);
    // Neither 0 nor 38 leads to a load, so the callback has to come from inside load itself. That
    // is why nothing is pumped before the check.
    manager.addEnemyId(0);
    manager.addEnemyId(38);
    bool done = false;
    manager.load([&] { done = true; });
    EXPECT_TRUE(done);
}

TEST_F(EnemyLoaderManagerTest, FailedLoadsRaiseTheirTextsWithTheNames)
{
    reader.missing = {"avatar_hung_b.ssae"};
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The rest of the text is checked only for the file name.
    EXPECT_EQ(failureOf({8}).rfind(".sspjロード失敗: ", 0), 0U) << failureOf({8});
    EXPECT_NE(failureOf({8}).find("avatar_hung_b.ssae"), std::string::npos);
    // The assignment replaces the whole set, so the file that was missing above is served again.
    reader.missing = {"avatar_texture_ch14.rqz"};
    EXPECT_EQ(failureOf({35}), "createEnemy() error: loading image /avatar/image/avatar_texture_ch14.rqz");
    reader.missing = {"avatar_head_ch06.rqz"};
    EXPECT_EQ(failureOf({31}), "createAvatar() error: loading image /avatar/image/avatar_head_ch06.rqz");
}

TEST_F(EnemyLoaderManagerTest, ADisposeMidLoadDropsEverythingStillToCome)
{
    // The load is cut off before any answer, after one round and after two. The manager stays
    // alive during the second pump, so the silence must come from dispose and not from its
    // destruction.
    for (const int steps : {0, 1, 2}) {
        EnemyLoaderManager manager(context, plain);
        manager.addEnemyId(3);
        manager.addEnemyId(33);
        manager.addEnemyId(31);
        bool done = false;
        manager.load([&] { done = true; });
        pump(steps);
        manager.dispose();
        pump();
        EXPECT_FALSE(done) << steps;
    }
}

class ClothedEnemyProjectTest : public EnemyLoaderManagerTest {
protected:
    // Returns the project of the first id only. The manager goes into managers, so it lives on
    // after this method returns the project.
    std::shared_ptr<sspjplayer::Project> base(const std::vector<std::int32_t>& ids = {32})
    {
        EnemyLoaderManager* manager =
            managers.emplace_back(std::make_unique<EnemyLoaderManager>(context, plain)).get();
        // An ASSERT macro returns without a value, which does not compile in a method with a
        // result, hence EXPECT.
        EXPECT_TRUE(load(*manager, ids));
        return manager->getProject(ids.front());
    }
    std::vector<std::unique_ptr<EnemyLoaderManager>> managers;
};

TEST_F(ClothedEnemyProjectTest, DisposingOneCopyLeavesTheBaseAndTheOtherCopies)
{
    EnemyLoaderManager manager(context, plain);
    ASSERT_TRUE(load(manager, {32}));
    const auto enemy = manager.getProject(32);
    // The base, as the manager's copies see it: the copy of 32 shares its maps.
    const auto first = std::make_shared<ClothedEnemyProject>(enemy, 33, plain, context);
    const auto second = std::make_shared<ClothedEnemyProject>(enemy, 34, plain, context);
    int loaded = 0;
    // A failure adds 100 and a success 1, so a total of 2 proves that both callbacks came and
    // neither reported an error.
    first->load([&](const auto& failed) { loaded += failed ? 100 : 1; });
    second->load([&](const auto& failed) { loaded += failed ? 100 : 1; });
    pump();
    ASSERT_EQ(loaded, 2);
    EXPECT_EQ(first->project()->disposableObjects().size(), 1U);
    EXPECT_EQ(mapOf(*first->project(), "figure"), mapOf(*enemy, "figure")) << "unchanged maps stay shared";
    EXPECT_NE(mapOf(*first->project(), "avatar_enemy"), mapOf(*second->project(), "avatar_enemy"));
    EXPECT_EQ(first->loaderOptions()->replaceCellMaps()->at("avatar_enemy"),
              "/avatar/image/avatar_texture_ch16.rqz");

    // Only the first copy goes here. The second must keep its disposable object and the base map
    // its cells.
    first->dispose();
    EXPECT_EQ(first->project(), nullptr);
    EXPECT_EQ(second->project()->disposableObjects().size(), 1U);
    EXPECT_FALSE(mapOf(*enemy, "avatar_enemy")->cells().empty());
    second->dispose();
    manager.dispose();
}

TEST_F(ClothedEnemyProjectTest, ABaseWithoutTheEnemyMapCompletesAtOnce)
{
    // The base of id 4 has no avatar_enemy map, so there is no texture to swap and the callback
    // comes without a pump.
    const auto hung = base({4});
    ClothedEnemyProject copy(hung, 36, plain, context);
    bool done = false;
    copy.load([&](const auto& failed) { done = !failed; });
    EXPECT_TRUE(done);
    EXPECT_EQ(copy.project()->cellMaps().size(), hung->cellMaps().size());
    EXPECT_EQ(ClothedEnemyProject::textureOf(36), "/avatar/image/avatar_texture_ch07.rqz");
    EXPECT_EQ(ClothedEnemyProject::textureOf(32), std::nullopt);
}

TEST_F(ClothedEnemyProjectTest, ADisposedCopyNeverCallsBack)
{
    const auto enemy = base();
    const auto copy = std::make_shared<ClothedEnemyProject>(enemy, 37, plain, context);
    bool called = false;
    copy->load([&](const auto&) { called = true; });
    // Answers are delivered only by pump, so the copy is disposed before any can reach it. The
    // test still holds the copy, so it is not destruction that stops the callback.
    copy->dispose();
    pump();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace vesk::chainbattle
