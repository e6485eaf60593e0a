#pragma once
// A piece of the puzzle as the board handles it, normal or special: a view on the sphere layer
// that follows its body in the board's physics space and plays its kind's clip.

#include "engine/display/Point.hpp"
#include "engine/physics/BodyHandle.hpp"

namespace vesk::chainbattle {

class ISphere {
public:
    virtual ~ISphere() = default;

    // Whether the sphere takes part in play (chains, fever clears, taps, kicks and put-backs).
    [[nodiscard]] virtual bool enabled() const = 0;
    [[nodiscard]] virtual engine::BodyHandle physicalBody() const = 0;
    // The view's position on the sphere layer.
    [[nodiscard]] virtual float x() const = 0;
    [[nodiscard]] virtual float y() const = 0;
    // Whether a point in the sphere's own coordinates (origin at its centre) lies on it, whatever
    // the view's visibility, alpha or touchability.
    [[nodiscard]] virtual bool hitsPoint(engine::Point local) const = 0;

    // Copies the body's state onto the view.
    virtual void update() = 0;
    // Resume or pause the clip together with every clip nested in it.
    virtual void play() = 0;
    virtual void stop() = 0;
    // The entry animation; it enables the sphere.
    virtual void inEffect() = 0;
};

} // namespace vesk::chainbattle
