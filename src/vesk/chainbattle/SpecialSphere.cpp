/*
 * Passes the kind's name to the base for its clip, follows the body by position alone, and ends
 * the sphere's life with the tap.
 */
#include "vesk/chainbattle/SpecialSphere.hpp"

#include "vesk/chainbattle/enum/SpecialSphereType.hpp"

namespace vesk::chainbattle {

SpecialSphere::SpecialSphere(Bundle bundle, const SpecialSphereType& kind, engine::PhysicsSpace& space)
    : SphereBase(std::move(bundle), space, {RADIUS, ELASTICITY, DENSITY}, kind.name()), type_(&kind)
{
}

void SpecialSphere::update()
{
    followBody(false);
}

void SpecialSphere::tapEffect()
{
    playThenLeave(false, "tap");
}

} // namespace vesk::chainbattle
