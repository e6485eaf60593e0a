#pragma once
// A 2D physics space in design units (10 units to the metre, y down): static bodies of boxes,
// dynamic bodies of one circle, one fixed step at a time. Bodies are made and destroyed only
// through the space, which owns them; callers hold handles, and a stale handle does nothing.

#include "engine/display/Point.hpp"
#include "engine/physics/BodyHandle.hpp"

#include <cstddef>
#include <memory>
#include <span>

namespace vesk::engine {

// An axis-aligned box of a static body, in units from the body's origin.
struct PhysicsBox {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

struct CircleBodyOptions {
    float radius = 1;     // units
    float elasticity = 0; // restitution: 1 bounces back at full speed
    float density = 1;
};

class PhysicsSpace {
public:
    static constexpr float UNITS_PER_METRE = 10;
    // Seconds of one step.
    static constexpr float STEP = 1.0f / 30;

    // Gravity in units/s².
    explicit PhysicsSpace(Point gravity = {});
    ~PhysicsSpace();
    PhysicsSpace(const PhysicsSpace&) = delete;
    PhysicsSpace& operator=(const PhysicsSpace&) = delete;

    [[nodiscard]] Point gravity() const;
    void setGravity(Point gravity);

    // A static body at the origin with one box shape per entry, in the simulation at once.
    BodyHandle createStaticBody(std::span<const PhysicsBox> boxes);
    // A dynamic body at the origin with one circle centred on it, kept out of the simulation
    // until `add`.
    BodyHandle createCircleBody(const CircleBodyOptions& options);
    // Lets a body take part in the steps.
    void add(BodyHandle body);
    // Takes the body out of the space for good; a second destroy does nothing.
    void destroyBody(BodyHandle body);

    [[nodiscard]] bool contains(BodyHandle body) const;
    [[nodiscard]] bool isAdded(BodyHandle body) const;
    [[nodiscard]] std::size_t bodyCount() const;

    // Reads of a stale handle give 0.
    [[nodiscard]] Point position(BodyHandle body) const;
    [[nodiscard]] float rotation(BodyHandle body) const; // radians, clockwise on screen
    [[nodiscard]] Point velocity(BodyHandle body) const; // units/s
    // Moves the body without touching its velocity or rotation.
    void setPosition(BodyHandle body, Point position);
    void setRotation(BodyHandle body, float radians);
    void setVelocity(BodyHandle body, Point unitsPerSecond);

    // Advances the simulation by STEP.
    void step();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vesk::engine
