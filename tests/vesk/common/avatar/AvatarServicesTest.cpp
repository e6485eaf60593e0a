/*
 * Checks three lookups keyed by character: the cache of composed avatar projects, the icons and
 * the home portraits. The cache tests follow ownership through the length of a project's
 * disposable list, which falls to zero once the cache has disposed it. The icon test queues and
 * loads fake files before it looks anything up, and the portrait test compares the returned
 * references field by field.
 */
#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/avatar/TachieManager.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/Texture.hpp"

#include "engine/display/GlTestContext.hpp"
#include "support/FakeAssets.hpp"
#include "support/SspjTestXml.hpp"

namespace vesk::common {
namespace {

using sspjplayer::test::messageOf;

class AvatarCacheTest : public ::testing::Test {
protected:
    // A project owning one texture of its own.
    std::shared_ptr<sspjplayer::Project> owning()
    {
        // The single texture makes disposal visible: the list holds one entry while the project
        // lives and none after it was disposed.
        auto project = std::make_shared<sspjplayer::Project>("avatar/animation/avatar_party.ssae");
        project->addDisposable(engine::Texture::fromColor(*gl.renderer, 2, 2, 0xFFFF0000));
        return project;
    }

    engine::testing::GlTestContext gl{16, 16};
    ClothedAvatarCache cache;
};

TEST_F(AvatarCacheTest, TheCacheOwnsWhatItStores)
{
    const auto first = owning();
    const auto second = owning();
    cache.updateProject(2, first);
    EXPECT_TRUE(cache.hasKey(2));
    EXPECT_EQ(cache.getProject(2), first);
    // Storing the project that is already there must not dispose it, or the cache would go on
    // handing out a project without its texture.
    cache.updateProject(2, first);
    EXPECT_EQ(first->disposableObjects().size(), 1U);
    // A different project under the same key disposes the former one: first drops from one entry
    // to none while second keeps its own.
    cache.updateProject(2, second);
    EXPECT_TRUE(first->disposableObjects().empty());
    EXPECT_EQ(second->disposableObjects().size(), 1U);
    EXPECT_EQ(cache.getProject(2), second);

    const auto assist = owning();
    cache.updateProject(ClothedAvatarCache::ASSIST_KEY, assist);
    // Only key 2 is emptied; the assist project sits under its own key, 100, and stays.
    cache.clear(2);
    EXPECT_FALSE(cache.hasKey(2));
    EXPECT_TRUE(second->disposableObjects().empty());
    EXPECT_EQ(cache.getProject(100), assist);
    cache.clearAll();
    EXPECT_EQ(cache.getProject(100), nullptr);
    EXPECT_TRUE(assist->disposableObjects().empty());
    // Clearing a valid key that holds nothing is allowed and does not throw.
    cache.clear(6);

    EXPECT_EQ(&ClothedAvatarCache::instance(), &ClothedAvatarCache::instance());
}

TEST_F(AvatarCacheTest, KeysOutOfRangeAndUnloadedAvatarsAreRefused)
{
    // 0 and 7 lie next to the character keys 1 and 6, and 99 and 101 next to the assist key 100.
    // The -1 that an avatar uses for no character is refused as well.
    for (const int key : {0, 7, -1, 99, 101}) {
        const std::string expected = "charId is out of range: " + std::to_string(key);
        EXPECT_EQ(messageOf<engine::ArgumentError>([&] { (void)cache.getProject(key); }), expected);
        EXPECT_EQ(messageOf<engine::ArgumentError>([&] { (void)cache.hasKey(key); }), expected);
        EXPECT_EQ(messageOf<engine::ArgumentError>([&] { cache.updateProject(key, owning()); }), expected);
        EXPECT_EQ(messageOf<engine::ArgumentError>([&] { cache.clear(key); }), expected);
    }
    // A valid key with nothing stored gives null instead of an error.
    EXPECT_EQ(cache.getProject(100), nullptr);

    const auto base = owning();
    ClothedAvatarProject unloaded(base, 3, nullptr, Projects::nativeOpts(), nullptr);
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { cache.update(unloaded); }), "not loaded project");

    const auto bare =
        std::make_shared<ClothedAvatarProject>(base, 1, nullptr, Projects::nativeOpts(), nullptr);
    // Character 1 without clothes or flags finishes inside load and reads nothing, so a null
    // context and an empty handler are enough here.
    bare->load({});
    ASSERT_TRUE(bare->isLoaded());
    cache.update(*bare);
    EXPECT_EQ(cache.getProject(1), bare->project());
    // Storing the composed project never disposes the base's textures.
    cache.clear(1);
    EXPECT_EQ(base->disposableObjects().size(), 1U);
}

TEST(CharIconManagerTest, IconsByCharacter)
{
    // The empty name at index 0 lets a character id serve directly as the index, so id 2 finds
    // avatar_icon_brendal.
    EXPECT_EQ(std::vector<std::string>(CharIconManager::iconNames.begin(), CharIconManager::iconNames.end()),
              (std::vector<std::string>{"", "avatar_icon_kez", "avatar_icon_brendal", "avatar_icon_ulvie",
                                        "avatar_icon_pemu", "avatar_icon_oza", "avatar_icon_merith"}));
    EXPECT_EQ(CharIconManager::getIconImagePath(2), "common/image/icon/avatar_icon_brendal.rqz");

    auto files = std::make_shared<vesk::testing::FakeFiles>();
    for (int id = 1; id <= 6; ++id) {
        files->add(CharIconManager::getIconImagePath(id));
    }
    auto assets = std::make_shared<vesk::testing::FakeAssets>(files, nullptr);
    CharIconManager::enqueueAssets(*assets);
    assets->loadQueue({});
    EXPECT_EQ(assets->filesRead(), 6);
    const CharIconManager icons(*assets);
    for (int id = 1; id <= 6; ++id) {
        EXPECT_EQ(icons.getIcon(id), assets->getTexture(CharIconManager::iconNames[std::size_t(id)]));
        EXPECT_NE(icons.getIcon(id), nullptr);
    }
    // Id 0 has an entry in the name list but is still refused, like the ids beyond either end.
    for (const int id : {0, 7, -3}) {
        EXPECT_EQ(messageOf<engine::ArgumentError>([&] { (void)icons.getIcon(id); }),
                  "Invalid char id: " + std::to_string(id));
    }
}

TEST(TachieManagerTest, HomePortraitsByCharacter)
{
    struct Row {
        int charId;
        const char* id;
        const char* anime;
        const char* label;
    };
    for (const Row& row :
         {Row{1, "01-joy_plaincloth", "joy_plaincloth", "S-joy_w"},
          Row{3, "03-joy_plaincloth", "joy_plaincloth", "S-joy_w"},
          Row{4, "04-joy_plaincloth1", "joy_plaincloth1", "S-joy_w"},
          Row{5, "05-smile_plaincloth1", "smile_plaincloth1", "S-smile_w"},
          Row{6, "06-joy", "joy", "S-joy_w"}, Row{9, "09-ease_uniform", "ease_uniform", "S-ease"}}) {
        SCOPED_TRACE(row.charId);
        const TachieRef ref = TachieManager::instance().getProjectForHome(row.charId);
        EXPECT_EQ(ref.charId, row.charId);
        EXPECT_EQ(ref.project.id, row.id);
        EXPECT_EQ(ref.animeName, row.anime);
        EXPECT_EQ(ref.label, row.label);
        // The first two characters of the id name both folder and file: "05-smile_plaincloth1"
        // gives 05 and so common/tachie/ch05/ch05.ssaez.
        const std::string nn = std::string(row.id).substr(0, 2);
        EXPECT_EQ(ref.project.url, "common/tachie/ch" + nn + "/ch" + nn + ".ssaez");
        ASSERT_NE(ref.project.loaderOptions, nullptr);
        EXPECT_EQ(ref.project.loaderOptions->compressionAlgorithm(), "nativeLz4");
        EXPECT_EQ(*ref.project.loaderOptions->targetAnimes(), std::vector<std::string>{row.anime});
    }
    // The portraits restrict loading to one animation, so they need options of their own; a target
    // list set on the shared options would restrict their other users too.
    EXPECT_EQ(Projects::nativeOpts()->targetAnimes(), nullptr);
    // The id is built from the number padded to two digits, a dash and the animation name.
    EXPECT_EQ(TachieManager::instance().getProject(2, "cry", "S-cry").project.id, "02-cry");
}

} // namespace
} // namespace vesk::common
