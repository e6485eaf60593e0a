#pragma once
// A sphere of one of the four special kinds, which acts when tapped. Its view stays upright
// whatever its body does.

#include "vesk/chainbattle/SphereBase.hpp"

namespace vesk::chainbattle {

class SpecialSphereType;

class SpecialSphere : public SphereBase {
public:
    static constexpr float RADIUS = 60;
    static constexpr float ELASTICITY = 1;
    static constexpr float DENSITY = 1;

    // Makes the body in the space; the view stays empty until the first animation. Held by a
    // shared pointer, as every display object.
    SpecialSphere(Bundle bundle, const SpecialSphereType& kind, engine::PhysicsSpace& space);

    [[nodiscard]] const SpecialSphereType& type() const { return *type_; }

    void update() override;
    // Disabled: "tap", then the sphere leaves.
    void tapEffect();

private:
    const SpecialSphereType* type_;
};

} // namespace vesk::chainbattle
