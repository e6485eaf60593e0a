/*
 * Pins down three pieces of asset lookup: the catalogue of animation projects, the rule that moves
 * paths under a common folder, and the queueing of shared pictures. The first two are plain values
 * compared with literals; the last loads a root from fake files and then asks a child for the same
 * assets.
 */
#include "vesk/common/display/AllSspjDirPathResolver.hpp"
#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/Projects.hpp"

#include "support/FakeAssets.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

TEST(ProjectsTest, CatalogueIdsFilesAndOptions)
{
    const auto& all = Projects::all();
    ASSERT_EQ(all.size(), 45u);
    int animations = 0;
    int cellMaps = 0;
    for (const auto& info : all) {
        EXPECT_EQ(info.loaderOptions, Projects::nativeOpts()) << info.id;
        animations += info.url.ends_with(".ssae") ? 1 : 0;
        cellMaps += info.url.ends_with(".ssce") ? 1 : 0;
    }
    // 40 and 5 add up to the 45 entries, so each entry has one of the two extensions.
    EXPECT_EQ(animations, 40);
    EXPECT_EQ(cellMaps, 5);
    EXPECT_EQ(Projects::nativeOpts()->compressionAlgorithm(), "nativeLz4");
    // An id can differ from its accessor's name: HELP_ITEM_SSCE() has the id HELP_ITEM, while
    // GACHA6_SSCE() keeps the suffix.
    const std::vector<std::pair<const sspjplayer::ProjectInfo*, std::string>> named = {
        {&Projects::HELP_ITEM_SSCE(), "HELP_ITEM"}, {&Projects::COMMON6(), "COMMON6"},
        {&Projects::COMMON_4(), "COMMON_4"},        {&Projects::COMMON_3_2(), "COMMON_3_2"},
        {&Projects::GACHA6_SSCE(), "GACHA6_SSCE"},  {&Projects::ADV(), "ADV"},
    };
    for (const auto& [info, id] : named) {
        EXPECT_EQ(info->id, id);
    }
    EXPECT_EQ(Projects::COMMON_3_2().url, "all/common/common_3_2.ssae");
    EXPECT_EQ(Projects::FRIEND().url, "all/friend/friend.ssae");
    EXPECT_EQ(Projects::HELP_ITEM_SSCE().url, "all/quest/quest2.ssce");
}

TEST(AllSspjDirPathResolverTest, RedirectsOnlyScreenAreas)
{
    const AllSspjDirPathResolver resolver;
    EXPECT_EQ(resolver.resolvePath("story/x.ssce"), "all/story/x.ssce");
    EXPECT_EQ(resolver.resolvePath("common/parts.ssce"), "all/common/parts.ssce");
    // No result means that the path is left as it is: this one has no folder, the next already
    // starts with all/, and avatar is not among the redirected areas.
    EXPECT_EQ(resolver.resolvePath("x.ssce"), std::nullopt);
    EXPECT_EQ(resolver.resolvePath("all/story/x.ssce"), std::nullopt);
    EXPECT_EQ(resolver.resolvePath("avatar/a.ssce"), std::nullopt);
    EXPECT_EQ(AllSspjDirPathResolver("res").resolvePath("volume/v.ssce"), "res/volume/v.ssce");
}

TEST(CommonAssetsTest, AChildOfALoadedRootQueuesNothing)
{
    auto files = std::make_shared<testing::FakeFiles>();
    files->add("common/background/bg_ui_001.jpg");
    files->add("common/image/popup_btn.rqz");
    auto root = std::make_shared<testing::FakeAssets>(files, nullptr);
    CommonAssets::enqueueAssets(*root);
    root->loadQueue([](double) {});
    EXPECT_NE(root->getTexture(CommonAssets::COMMON_BACKGROUND1), nullptr);
    EXPECT_NE(root->getTexture(CommonAssets::POPUP_BUTTON), nullptr);
    auto child = root->makeChild();
    // The root must be loaded by now, since queueing skips what the child can already find through
    // its parent.
    CommonAssets::enqueueAssets(*child);
    child->loadQueue([](double) {});
    EXPECT_EQ(child->filesRead(), 0);
}

} // namespace
} // namespace vesk::common
