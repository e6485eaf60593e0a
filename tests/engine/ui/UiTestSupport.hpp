#pragma once
// Drives a stage by hand for the kit's tests: frames, taps and drags, all in stage units.

#include "engine/display/Stage.hpp"
#include "engine/display/TouchPhase.hpp"
#include "engine/ui/ListItemRenderer.hpp"

#include <functional>

namespace vesk::engine::testing {

constexpr double kFrame = 1.0 / 60;

inline void advanceFrames(Stage& stage, int frames)
{
    for (int i = 0; i < frames; ++i) {
        stage.advanceTime(kFrame);
    }
}

// Advances until the condition holds, at most `limit` frames; true when it held.
inline bool advanceUntil(Stage& stage, const std::function<bool()>& condition, int limit = 300)
{
    for (int i = 0; i < limit && !condition(); ++i) {
        stage.advanceTime(kFrame);
    }
    return condition();
}

inline void tap(Stage& stage, Point p, int id = 1)
{
    stage.touchAt(id, TouchPhase::Began, p);
    stage.touchAt(id, TouchPhase::Ended, p);
}

// A drag from one point to another in `steps` moves, one frame apart.
inline void drag(Stage& stage, Point from, Point to, int steps = 10, int id = 1)
{
    stage.touchAt(id, TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
        stage.advanceTime(kFrame);
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        stage.touchAt(id, TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    stage.touchAt(id, TouchPhase::Ended, to);
}

// A row of a fixed size that only measures itself.
class FixedRow : public ListItemRenderer {
public:
    FixedRow(float width, float height) : width_(width), height_(height) {}
    int draws = 0;

protected:
    void draw() override
    {
        ++draws;
        saveMeasurements(width_, height_);
    }

private:
    float width_;
    float height_;
};

} // namespace vesk::engine::testing
