#pragma once
// One "play" of a declared effect: its animation's sprite-animation player on the effect layer,
// repeating while the step's "loop" is true and freeing itself at the anime's end otherwise, and
// its first sound played once, at full volume, straight on the audio backend (past the sound
// manager, so the reader's volume settings do not apply). Nothing of a disposed effect calls back.

#include "vesk/adventure/display/IActorOwner.hpp"
#include "vesk/adventure/scenario/SceneItemNode.hpp"

#include "engine/display/EventDispatcher.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class DisplayObjectContainer;
} // namespace vesk::engine

namespace vesk::sspjplayer {
class AnimePlayer;
} // namespace vesk::sspjplayer

namespace vesk::adventure::scenario {
class EffectNode;
} // namespace vesk::adventure::scenario

namespace vesk::adventure::display {

class EffectPlayer {
public:
    // Throws when the ref names no effect. The owner must outlive the player.
    EffectPlayer(IActorOwner& parent, scenario::PlayNode playNode,
                 std::shared_ptr<engine::DisplayObjectContainer> layer);
    EffectPlayer(const EffectPlayer&) = delete;
    EffectPlayer& operator=(const EffectPlayer&) = delete;
    ~EffectPlayer();

    // Throws when the sound or the project is not loaded or the effect has no animation; the
    // layer is then left as it was.
    void play();
    void exit(const scenario::ExitNode& exitNode);
    // Removes the player from its layer and frees it; a second call does nothing.
    void dispose();

    // The effect's declared id.
    [[nodiscard]] const std::string& id() const;
    // Null before play and once disposed.
    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& player() const { return player_; }

private:
    IActorOwner& parent_;
    scenario::PlayNode playNode_;
    std::shared_ptr<const scenario::EffectNode> effectNode_;
    std::weak_ptr<engine::DisplayObjectContainer> layer_;
    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    engine::ListenerHandle endListener_;
};

} // namespace vesk::adventure::display
