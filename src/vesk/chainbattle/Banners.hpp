#pragma once
// The one-shot pictures of the side-view scene: the boss warning, the win banner, the skill
// blast and the drops. Each plays "total" once, then leaves its parent and is disposed.

#include "vesk/chainbattle/util/Banner.hpp"

#include <cstdint>

namespace vesk::chainbattle {

class BossAlert : public Banner {
public:
    // Builds the clip at once.
    [[nodiscard]] static std::shared_ptr<BossAlert> create(Bundle bundle);
    explicit BossAlert(Bundle bundle) : Banner(std::move(bundle), "BossAlert") {}
};

// Builds its clip on play.
class BattleWin : public Banner {
public:
    explicit BattleWin(Bundle bundle) : Banner(std::move(bundle), "BattleWin") {}
};

// play(cb) calls cb once the blast has left.
class SkillBom : public Banner {
public:
    [[nodiscard]] static std::shared_ptr<SkillBom> create(Bundle bundle);
    explicit SkillBom(Bundle bundle) : Banner(std::move(bundle), "SkillBom") {}
};

class DropItem : public Banner {
public:
    // "DropCBox" to "DropFriend" for the drop types 1 to 6; null for any other type.
    [[nodiscard]] static std::shared_ptr<DropItem> create(Bundle bundle, std::uint32_t type);
    DropItem(Bundle bundle, std::string linkage) : Banner(std::move(bundle), std::move(linkage)) {}
};

} // namespace vesk::chainbattle
