/*
 * Expresses a coloured sphere's looks as sequence names and enabled flags passed to the base
 * class, which runs them.
 */
#include "vesk/chainbattle/NormalSphere.hpp"

#include "vesk/chainbattle/enum/ColorSphereType.hpp"

namespace vesk::chainbattle {

NormalSphere::NormalSphere(Bundle bundle, const ColorSphereType& colour, engine::PhysicsSpace& space)
    : SphereBase(std::move(bundle), space, {RADIUS, ELASTICITY, DENSITY}, colour.name()), type_(&colour)
{
}

void NormalSphere::setType(const ColorSphereType& colour)
{
    type_ = &colour;
    // The old clip must go first: inEffect makes a clip only when there is none, so the old colour
    // would otherwise play on.
    releaseClip(colour.name());
    inEffect();
}

void NormalSphere::update()
{
    followBody(true);
}

void NormalSphere::chainEffect()
{
    playThenLoop(false, "chain", "chain_loop");
}

void NormalSphere::feverEffect()
{
    playThenLoop(true, "chain", "chain_loop");
}

void NormalSphere::inFeverEffect()
{
    // feverEffect starts as an animation of its own once "in" has ended.
    playThen(true, "in", [this] { feverEffect(); });
}

void NormalSphere::comboEffect()
{
    playThenLeave(false, "combo");
}

} // namespace vesk::chainbattle
