/*
 * Expands a short spec into a full costume record, so a test names only the values it cares about
 * and can rely on fixed ones, such as the selling price 120, for the rest.
 */
#pragma once
// Costume records for model tests.

#include "vesk/data/Messages.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::model::testing {

struct CostumeSpec {
    // The default is a single piece for the up slot; 9 would make a set.
    std::uint32_t position = 1;
    double instanceId = 1;
    std::uint32_t cost = 0;
    std::int32_t hp = 0;
    std::int32_t attack = 0;
    std::vector<std::int32_t> effects{};
    std::string image1 = "cl_a_up";
    std::string image2 = "cl_a_under";
};

inline std::shared_ptr<data::CmddCostume> costume(const CostumeSpec& s)
{
    auto c = std::make_shared<data::CmddCostume>();
    c->position = s.position;
    c->instanceId = s.instanceId;
    c->cost = s.cost;
    c->hpIncrement = s.hp;
    c->attackIncrement = s.attack;
    c->assistEffects = s.effects;
    c->imgFileName1 = s.image1;
    c->imgFileName2 = s.image2;
    c->name = "costume";
    c->thumbnail = "cl_thumb";
    c->rarity = 3;
    c->storyId = 5;
    c->sellingPrice = 120;
    // Both marks are on, so tests can see them carried over or cleared.
    c->isLocked = true;
    c->isWorn = true;
    return c;
}

} // namespace vesk::model::testing
