/*
 * Routes the animation helpers through begin, which refuses a disposed sphere, sets the enabled
 * flag, raises operation_ and makes a missing clip. A departure remembers the number it was
 * started under, so a later animation cancels it. The body is made in the constructor and
 * destroyed in leave; in between, followBody copies its state to the view.
 */
#include "vesk/chainbattle/SphereBase.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/display/Stage.hpp"
#include "engine/physics/PhysicsSpace.hpp"
#include "engine/timeline/MovieClip.hpp"

#include <cctype>

namespace vesk::chainbattle {

namespace {

// "red" gives "RedSphere".
std::string linkageOf(const std::string& kindName)
{
    std::string linkage = kindName + "Sphere";
    // The suffix is already appended, so there is a first character even for an empty name. The
    // cast is needed because toupper is undefined for negative char values.
    linkage[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(linkage[0])));
    return linkage;
}

} // namespace

SphereBase::SphereBase(Bundle bundle, engine::PhysicsSpace& space, const Shape& shape,
                       const std::string& kindName)
    : bundle_(std::move(bundle)), space_(&space),
      body_(space.createCircleBody({shape.radius, shape.elasticity, shape.density})), radius_(shape.radius),
      linkage_(linkageOf(kindName))
{
    setName(linkage_);
}

SphereBase::~SphereBase() = default;

bool SphereBase::hitsPoint(engine::Point local) const
{
    // Comparing squares avoids a root. With radius 48, the point (30, 36) gives 2196 against 2304
    // and hits; a point exactly on the rim misses.
    return local.x * local.x + local.y * local.y < radius_ * radius_;
}

void SphereBase::play()
{
    if (clip_) {
        clip_->playAll();
    }
}

void SphereBase::stop()
{
    if (clip_) {
        clip_->stopAll();
    }
}

void SphereBase::inEffect()
{
    playThenLoop(true, "in", "loop");
}

void SphereBase::normalEffect()
{
    loop(true, "loop");
}

void SphereBase::followBody(bool withRotation)
{
    // Without a living body the view keeps its last position.
    if (!space_ || !space_->contains(body_)) {
        return;
    }
    const engine::Point at = space_->position(body_);
    setPosition(at.x, at.y);
    if (withRotation) {
        setRotation(space_->rotation(body_));
    }
}

// Leaves the body and the animation count alone, so a sphere can change its look while it moves.
void SphereBase::releaseClip(const std::string& kindName)
{
    if (clip_) {
        clip_->removeFromParent(true);
        clip_.reset();
    }
    linkage_ = linkageOf(kindName);
    setName(linkage_);
}

engine::MovieClip* SphereBase::begin(bool enabled)
{
    if (disposed()) {
        return nullptr;
    }
    enabled_ = enabled;
    // Raised even when the same sequence is asked for again, so a departure still pending from
    // before is void.
    ++operation_;
    if (!clip_) {
        clip_ = BattleClips::create(*bundle_, linkage_);
        addChild(clip_);
    }
    return clip_.get();
}

void SphereBase::loop(bool enabled, const std::string& sequence)
{
    if (engine::MovieClip* clip = begin(enabled)) {
        clip->playSequence(sequence, true);
    }
}

void SphereBase::playThenLoop(bool enabled, const std::string& first, const std::string& loop)
{
    if (engine::MovieClip* clip = begin(enabled)) {
        BattleClips::playThenLoop(*clip, first, loop);
    }
}

void SphereBase::playThen(bool enabled, const std::string& first, std::function<void()> then)
{
    if (engine::MovieClip* clip = begin(enabled)) {
        BattleClips::playOnce(*clip, first, std::move(then));
    }
}

void SphereBase::playThenLeave(bool enabled, const std::string& sequence)
{
    engine::MovieClip* clip = begin(enabled);
    if (!clip) {
        return;
    }
    const std::uint64_t operation = operation_;
    // The clip is the sphere's own, so the sphere outlives every call of the reaction.
    BattleClips::playOnce(*clip, sequence, [this, operation] {
        engine::Stage* stage = this->stage();
        // Without a stage there is no frame end to wait for, so the sphere leaves at once.
        if (!stage) {
            leave(operation);
            return;
        }
        // A weak pointer, because the sphere may be gone before the frame ends; the scheduled call
        // then does nothing.
        const std::weak_ptr<DisplayObject> self = weak_from_this();
        stage->callAfterFrame([self, operation] {
            if (const auto sphere = std::static_pointer_cast<SphereBase>(self.lock())) {
                sphere->leave(operation);
            }
        });
    });
}

void SphereBase::leave(std::uint64_t operation)
{
    // If "combo" ran as operation 3 and inEffect has since made it 4, leave(3) stops here and the
    // sphere stays.
    if (disposed() || operation != operation_) {
        return;
    }
    // Leaving the parent may drop the last owner: keep the sphere for the rest of the call.
    const auto keep = shared_from_this();
    // Must come before dispose, which clears both the space and the handle.
    if (space_) {
        space_->destroyBody(body_);
    }
    removeFromParent();
    dispose();
}

// Forgets the body without destroying it, which is the task of leave. Clearing space_ also turns
// later followBody calls into no-ops.
void SphereBase::dispose()
{
    DisplayObjectContainer::dispose();
    clip_.reset();
    bundle_.reset();
    space_ = nullptr;
    body_ = {};
    enabled_ = false;
}

} // namespace vesk::chainbattle
