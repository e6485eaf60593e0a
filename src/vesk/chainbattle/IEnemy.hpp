#pragma once
// The side-view scene's view of the current enemy: its entrance, poses and attack counter, made
// hidden by the scene and faded out when the enemy dies.

#include "engine/display/DisplayObjectContainer.hpp"

#include <cstdint>

namespace vesk::chainbattle {

class IEnemy : public engine::DisplayObjectContainer {
public:
    virtual void start() = 0;
    virtual void attack() = 0;
    virtual void damage() = 0;
    virtual void wait() = 0;
    virtual void dead() = 0;
    virtual void stop() = 0;
    // Stores the count and shows it on the counter at once.
    virtual void setAttackCount(std::int32_t count) = 0;
    [[nodiscard]] virtual std::int32_t attackCount() const = 0;
};

} // namespace vesk::chainbattle
