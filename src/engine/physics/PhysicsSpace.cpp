/*
 * Wraps a Box2D world behind design units and generation-checked handles. Values are converted by
 * metres on the way in and by units on the way out, so Box2D never sees design units. A new body
 * goes through Impl::adopt, which gives it a slot, and each later call looks it up with
 * Impl::find, which returns null for a stale handle. Circle bodies start disabled and join the
 * simulation with add; step then moves the whole world by one fixed interval.
 */
#include "engine/physics/PhysicsSpace.hpp"

#include <box2d/box2d.h>

#include <vector>

namespace vesk::engine {

namespace {

// Solver passes per step: more of them make contacts more accurate and each step slower.
constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;

// Serves positions, velocities and gravity alike, as all of them scale with length: 25 units
// become 2.5 metres.
b2Vec2 metres(Point units)
{
    return {units.x / PhysicsSpace::UNITS_PER_METRE, units.y / PhysicsSpace::UNITS_PER_METRE};
}

Point units(const b2Vec2& metres)
{
    return {metres.x * PhysicsSpace::UNITS_PER_METRE, metres.y * PhysicsSpace::UNITS_PER_METRE};
}

} // namespace

struct PhysicsSpace::Impl {
    // A free slot has a null body, and its generation is already the one its next body will use.
    struct Slot {
        b2Body* body = nullptr;
        std::uint32_t generation = 1;
    };

    // With sleeping off, resting bodies stay in the simulation and respond to a later setGravity,
    // which does not wake sleeping bodies in Box2D.
    explicit Impl(Point gravity) : world(metres(gravity)) { world.SetAllowSleeping(false); }

    [[nodiscard]] b2Body* find(BodyHandle handle) const
    {
        if (handle.index >= slots.size()) {
            return nullptr;
        }
        const Slot& slot = slots[handle.index];
        return slot.generation == handle.generation ? slot.body : nullptr;
    }

    // Reuses the slot freed last before growing the table. If the body {3, 1} is destroyed, the
    // next one gets {3, 2}, and the old handle no longer matches.
    BodyHandle adopt(b2Body* body)
    {
        std::uint32_t index = 0;
        if (free.empty()) {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        } else {
            index = free.back();
            free.pop_back();
        }
        slots[index].body = body;
        ++count;
        return {index, slots[index].generation};
    }

    // The handle must be live, since the index is not checked here; destroyBody makes sure of it
    // with find. Raising the generation is what makes all copies of the handle stale.
    void release(BodyHandle handle)
    {
        Slot& slot = slots[handle.index];
        world.DestroyBody(slot.body);
        slot.body = nullptr;
        // A wrapped generation skips 0, the null handle's.
        slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
        free.push_back(handle.index);
        --count;
    }

    b2World world;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;
    std::size_t count = 0;
};

PhysicsSpace::PhysicsSpace(Point gravity) : impl_(std::make_unique<Impl>(gravity)) {}

// Defaulted here because unique_ptr needs the complete Impl to delete it. Bodies still alive go
// with the world.
PhysicsSpace::~PhysicsSpace() = default;

Point PhysicsSpace::gravity() const
{
    return units(impl_->world.GetGravity());
}

void PhysicsSpace::setGravity(Point gravity)
{
    impl_->world.SetGravity(metres(gravity));
}

BodyHandle PhysicsSpace::createStaticBody(std::span<const PhysicsBox> boxes)
{
    b2BodyDef def;
    def.type = b2_staticBody;
    b2Body* body = impl_->world.CreateBody(&def);
    for (const PhysicsBox& box : boxes) {
        b2PolygonShape shape;
        const b2Vec2 half = metres({box.width / 2, box.height / 2});
        // SetAsBox takes half sizes and a centre. A box with left 20, top 0, width 40 and height
        // 10 gives half sizes of 2 and 0.5 metres around (4, 0.5).
        shape.SetAsBox(half.x, half.y, metres({box.left + box.width / 2, box.top + box.height / 2}), 0);
        // CreateFixture copies the shape, so the local one may go out of scope. A static body
        // needs no mass, hence density 0.
        body->CreateFixture(&shape, 0);
    }
    return impl_->adopt(body);
}

BodyHandle PhysicsSpace::createCircleBody(const CircleBodyOptions& options)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // While disabled, the body neither moves nor collides, so the caller can place it before add.
    def.enabled = false;
    b2Body* body = impl_->world.CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = options.radius / UNITS_PER_METRE;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.restitution = options.elasticity;
    fixture.density = options.density;
    body->CreateFixture(&fixture);
    return impl_->adopt(body);
}

void PhysicsSpace::add(BodyHandle body)
{
    if (b2Body* b = impl_->find(body)) {
        b->SetEnabled(true);
    }
}

void PhysicsSpace::destroyBody(BodyHandle body)
{
    if (impl_->find(body)) {
        impl_->release(body);
    }
}

bool PhysicsSpace::contains(BodyHandle body) const
{
    return impl_->find(body) != nullptr;
}

bool PhysicsSpace::isAdded(BodyHandle body) const
{
    const b2Body* b = impl_->find(body);
    return b && b->IsEnabled();
}

std::size_t PhysicsSpace::bodyCount() const
{
    return impl_->count;
}

Point PhysicsSpace::position(BodyHandle body) const
{
    const b2Body* b = impl_->find(body);
    return b ? units(b->GetPosition()) : Point{};
}

float PhysicsSpace::rotation(BodyHandle body) const
{
    const b2Body* b = impl_->find(body);
    return b ? b->GetAngle() : 0;
}

Point PhysicsSpace::velocity(BodyHandle body) const
{
    const b2Body* b = impl_->find(body);
    return b ? units(b->GetLinearVelocity()) : Point{};
}

void PhysicsSpace::setPosition(BodyHandle body, Point position)
{
    if (b2Body* b = impl_->find(body)) {
        // SetTransform sets position and angle together, so the current angle is passed back in.
        // The body jumps there without colliding on the way.
        b->SetTransform(metres(position), b->GetAngle());
    }
}

void PhysicsSpace::setRotation(BodyHandle body, float radians)
{
    if (b2Body* b = impl_->find(body)) {
        b->SetTransform(b->GetPosition(), radians);
    }
}

void PhysicsSpace::setVelocity(BodyHandle body, Point unitsPerSecond)
{
    if (b2Body* b = impl_->find(body)) {
        b->SetLinearVelocity(metres(unitsPerSecond));
    }
}

void PhysicsSpace::step()
{
    // The interval never varies, so the caller has to turn elapsed time into a number of steps. At
    // 30 units/s a free body moves 1 unit per step.
    impl_->world.Step(STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
}

} // namespace vesk::engine
