#pragma once
// A sphere of one of the six colours, joined into chains by dragging. Its view turns with its
// body.

#include "vesk/chainbattle/SphereBase.hpp"

namespace vesk::chainbattle {

class ColorSphereType;

class NormalSphere : public SphereBase {
public:
    static constexpr float RADIUS = 48;
    static constexpr float ELASTICITY = 1;
    static constexpr float DENSITY = 1;

    // Makes the body in the space; the view stays empty until the first animation. Held by a
    // shared pointer, as every display object.
    NormalSphere(Bundle bundle, const ColorSphereType& colour, engine::PhysicsSpace& space);

    [[nodiscard]] const ColorSphereType& type() const { return *type_; }
    // Releases the clip and enters again in the new colour, keeping place and speed.
    void setType(const ColorSphereType& colour);

    void update() override;
    // Disabled: "chain", then "chain_loop".
    void chainEffect();
    // Enabled: "chain", then "chain_loop"; the look of a chained sphere.
    void feverEffect();
    // Enabled: "in", then the fever look.
    void inFeverEffect();
    // Disabled: "combo", then the sphere leaves.
    void comboEffect();

private:
    const ColorSphereType* type_;
};

} // namespace vesk::chainbattle
