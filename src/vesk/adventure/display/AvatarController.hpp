#pragma once
// One dressed avatar on the story stage: a walking avatar with its emotion effect, 1.6 times its
// size, placed at the step's point with the step's first label as its face. "cueAvatar" changes
// the face and, when x and y are both 0 or more, walks it there.

#include "vesk/adventure/display/IActorOwner.hpp"
#include "vesk/adventure/scenario/SceneItemNode.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class DisplayObjectContainer;
} // namespace vesk::engine

namespace vesk::adventure::display {

class WalkerWithEffect;

class AvatarController {
public:
    static constexpr float SCALE = 1.6F;

    // Throws when the ref names no avatar or no dressed avatar was built for it; the layer is then
    // left as it was. The owner must outlive the controller.
    AvatarController(IActorOwner& parent, scenario::EnterAvatarNode enterNode,
                     std::shared_ptr<engine::DisplayObjectContainer> layer);
    AvatarController(const AvatarController&) = delete;
    AvatarController& operator=(const AvatarController&) = delete;
    ~AvatarController();

    // A walk of no length, a negative one or one that is not a number arrives at the next frame.
    void cue(const scenario::CueAvatarNode& cueNode);
    // Removes the walker from its layer and frees it; a second call does nothing.
    void dispose();

    [[nodiscard]] const std::string& id() const { return id_; }
    // Null once disposed.
    [[nodiscard]] const std::shared_ptr<WalkerWithEffect>& walker() const { return walker_; }

private:
    std::string id_;
    scenario::EnterAvatarNode enterNode_;
    std::shared_ptr<WalkerWithEffect> walker_;
};

} // namespace vesk::adventure::display
