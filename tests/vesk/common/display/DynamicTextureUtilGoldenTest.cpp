// The item and friend list backgrounds drawn from the sample COMMON_3_2 and FRIEND projects,
// compared with their golden pictures (written with VESK_UPDATE_GOLDEN=1, reviewed by eye once).

#include "vesk/common/display/DynamicTextureUtil.hpp"

#include "support/FakeAssets.hpp"
#include "support/GoldenImage.hpp"
#include "support/PlainProject.hpp"
#include "vesk/common/display/Projects.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/RenderTexture.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

// Covers what hand-made projects cannot: real animation data through the whole drawing path,
// compared as pictures.
TEST(DynamicTextureUtilGoldenTest, SampleListBackgroundsMatchTheirGoldens)
{
    // The target is larger than both backgrounds, 600 x 120 and 600 x 140, so neither snapshot is
    // cut off.
    engine::testing::GlTestContext gl{640, 256};
    engine::Juggler juggler;
    const sspjplayer::AnimePlayerContext context{&juggler, gl.renderer.get()};
    auto assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    IAssets::ProjectMap projects;
    projects[Projects::COMMON_3_2().id] =
        vesk::testing::loadPlainProject(juggler, *gl.renderer, "vesk/listbg/common_3_2.ssae", "COMMON_3_2");
    projects[Projects::FRIEND().id] =
        vesk::testing::loadPlainProject(juggler, *gl.renderer, "vesk/listbg/friend.ssae", "FRIEND");
    // With two different ids the first and last entries are the two projects. A failed load stops
    // the test here, before a null project is drawn from.
    ASSERT_TRUE(projects.begin()->second && projects.rbegin()->second);
    // The generators look projects up by id in these assets, so this has to come before the first
    // call.
    assets->addAllProject(projects);

    // A texture cannot be compared directly; it is wrapped in an image and drawn, and the
    // resulting pixels are compared.
    const auto snapshot = [&](const std::shared_ptr<engine::RenderTexture>& texture) {
        engine::Image image(texture);
        return gl.renderer->snapshot(image);
    };
    vesk::testing::expectMatchesGolden(
        snapshot(DynamicTextureUtil::generateItemListBG(context, *assets, 600, 120)),
        "vesk/listbg/item_list_bg.png", "vesk_item_list_bg");
    vesk::testing::expectMatchesGolden(
        snapshot(DynamicTextureUtil::generateFriendListBG(context, *assets, 600, 140)),
        "vesk/listbg/friend_list_bg.png", "vesk_friend_list_bg");
}

} // namespace
} // namespace vesk::common
