#pragma once
// Carries out one "transition" step: fades a screen cover in, out, or out and back in, in black or
// white, or shakes the story screen sideways; sends "complete" once when it has ended. The cover
// belongs to the layer and keeps its end state until the owner clears the layer.
//
// A shake shorter than one run (under 0.12 s, negative or not a number) moves nothing and completes
// at the next frame; a fade whose length is negative or not a number takes no time.

#include "vesk/adventure/display/IActorOwner.hpp"
#include "vesk/adventure/scenario/SceneItemNode.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "engine/display/ScheduleGroup.hpp"

#include <cstdint>
#include <memory>

namespace vesk::engine {
class DisplayObjectContainer;
} // namespace vesk::engine

namespace vesk::adventure::display {

class TransitionPlayer : public engine::EventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr double COVER_WIDTH = 640;
    static constexpr double COVER_HEIGHT = 1136;
    static constexpr std::uint32_t BLACK = 0x000000;
    static constexpr std::uint32_t WHITE = 0xFFFFFF;
    static constexpr double SHAKE_RUN = 0.12;
    static constexpr double SHAKE_X = 30;

    // The owner must outlive the player; the layer receives the covers.
    TransitionPlayer(IActorOwner& parent, scenario::TransitionNode node,
                     std::shared_ptr<engine::DisplayObjectContainer> layer);

    // Starts the kind the step's type names (letter case ignored); an unknown type throws.
    void play();
    void fadeIn(std::uint32_t color);
    void fadeOut(std::uint32_t color);
    void fadeOutIn(std::uint32_t color);
    void shake();
    // Stops the tween; no "complete" comes afterwards. The cover stays in the layer.
    void dispose();

    // How many 0.12 s runs a shake of that length makes; 0 for none.
    [[nodiscard]] static int shakeRuns(double length);

private:
    void fade(std::uint32_t color, double from, double to, double length, int runs);
    void finish();

    IActorOwner& parent_;
    scenario::TransitionNode node_;
    std::weak_ptr<engine::DisplayObjectContainer> layer_;
    engine::ScheduleGroup schedule_;
    bool done_ = false;
};

} // namespace vesk::adventure::display
