/*
 * Builds the banner's clip before handing it out, so the caller gets one that is ready to play.
 */
#include "vesk/chainbattle/Banners.hpp"

#include <array>

namespace vesk::chainbattle {

std::shared_ptr<BossAlert> BossAlert::create(Bundle bundle)
{
    auto banner = std::make_shared<BossAlert>(std::move(bundle));
    banner->build();
    return banner;
}

std::shared_ptr<SkillBom> SkillBom::create(Bundle bundle)
{
    auto banner = std::make_shared<SkillBom>(std::move(bundle));
    banner->build();
    return banner;
}

std::shared_ptr<DropItem> DropItem::create(Bundle bundle, std::uint32_t type)
{
    static const std::array<const char*, 6> LINKAGES{"DropCBox",  "DropRBox", "DropHRBox",
                                                     "DropSRBox", "DropGold", "DropFriend"};
    // Type 1 takes index 0 and type 6 index 5; without this test, type 0 would wrap round to a
    // huge index.
    if (type < 1 || type > LINKAGES.size()) {
        return nullptr;
    }
    auto drop = std::make_shared<DropItem>(std::move(bundle), LINKAGES[type - 1]);
    drop->build();
    return drop;
}

} // namespace vesk::chainbattle
