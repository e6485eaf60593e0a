#pragma once
// What both kinds of sphere share: a view named after its kind's linkage whose only child is the
// kind's clip, made on first use; a circle body in the board's space, never added or placed
// here; the round hit test; and the sequence hand-over, in which only the latest animation
// decides what follows. A sphere that leaves does so at the end of the frame in which its last
// sequence ended: it destroys its body, leaves its parent and is disposed.

#include "vesk/chainbattle/ISphere.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class MovieClip;
class PhysicsSpace;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class SphereBase : public engine::DisplayObjectContainer, public ISphere {
public:
    using Bundle = std::shared_ptr<const engine::TimelineBundle>;

    ~SphereBase() override;

    [[nodiscard]] bool enabled() const override { return enabled_; }
    [[nodiscard]] engine::BodyHandle physicalBody() const override { return body_; }
    [[nodiscard]] float x() const override { return DisplayObjectContainer::x(); }
    [[nodiscard]] float y() const override { return DisplayObjectContainer::y(); }
    [[nodiscard]] bool hitsPoint(engine::Point local) const override;
    [[nodiscard]] float radius() const { return radius_; }
    // The clip, or null before the first animation.
    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& clip() const { return clip_; }

    void play() override;
    void stop() override;
    // Enabled: "in", then "loop".
    void inEffect() override;
    // Enabled: "loop" at once.
    void normalEffect();
    void dispose() override;

protected:
    struct Shape {
        float radius;
        float elasticity;
        float density;
    };
    // The space must outlive the sphere until it is disposed or has left.
    SphereBase(Bundle bundle, engine::PhysicsSpace& space, const Shape& shape, const std::string& kindName);

    // The view takes the body's position, and its rotation too when asked.
    void followBody(bool withRotation);
    // Disposes the clip; the next animation makes one of the linkage of `kindName`.
    void releaseClip(const std::string& kindName);

    // The animations; each replaces what the one before would have done next.
    void loop(bool enabled, const std::string& sequence);
    void playThenLoop(bool enabled, const std::string& first, const std::string& loop);
    void playThen(bool enabled, const std::string& first, std::function<void()> then);
    void playThenLeave(bool enabled, const std::string& sequence);

private:
    // Counts the animation and makes the clip if need be; null once disposed.
    engine::MovieClip* begin(bool enabled);
    void leave(std::uint64_t operation);

    Bundle bundle_;
    engine::PhysicsSpace* space_;
    engine::BodyHandle body_;
    float radius_;
    std::string linkage_;
    std::shared_ptr<engine::MovieClip> clip_;
    bool enabled_ = false;
    std::uint64_t operation_ = 0;
};

} // namespace vesk::chainbattle
