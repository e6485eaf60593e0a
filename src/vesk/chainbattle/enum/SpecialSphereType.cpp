/*
 * Defines the shared sphere kinds and finds them either by id or by the kind used in the battle
 * data. Both lookups read one table, so they return the same objects and comparison by identity
 * holds.
 */
#include "vesk/chainbattle/enum/SpecialSphereType.hpp"

#include <array>

namespace vesk::chainbattle {

const SpecialSphereType SpecialSphereType::Change{1, "change", data::SpecialSphere::Change};
const SpecialSphereType SpecialSphereType::Fever{2, "fever", data::SpecialSphere::Fever};
const SpecialSphereType SpecialSphereType::Heal{3, "heal", data::SpecialSphere::Heal};
const SpecialSphereType SpecialSphereType::Time{4, "time", data::SpecialSphere::Time};

namespace {

// The order matters to fromId, which takes id - 1 as the slot: id 3 reads slot 2, Heal. The search
// by kind works in any order.
const std::array<const SpecialSphereType*, SpecialSphereType::NUM_TYPES>& all()
{
    static const std::array<const SpecialSphereType*, SpecialSphereType::NUM_TYPES> ALL{
        &SpecialSphereType::Change, &SpecialSphereType::Fever, &SpecialSphereType::Heal,
        &SpecialSphereType::Time};
    return ALL;
}

} // namespace

const SpecialSphereType* SpecialSphereType::fromId(int id)
{
    return id >= 1 && id <= NUM_TYPES ? all()[static_cast<std::size_t>(id - 1)] : nullptr;
}

const SpecialSphereType* SpecialSphereType::of(data::SpecialSphere kind)
{
    for (const auto* type : all()) {
        if (type->kind() == kind) {
            return type;
        }
    }
    // Reached when no constant carries the kind.
    return nullptr;
}

} // namespace vesk::chainbattle
