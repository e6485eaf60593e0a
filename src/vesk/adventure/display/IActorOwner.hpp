#pragma once
// The story screen as its stage actors see it: the scenario, the story's asset store, the dressed
// avatars built for the avatar declarations, the display object that a shake moves, and the
// services the actors run on. Nothing else of the screen is reachable from an actor.

#include "vesk/adventure/display/ActorServices.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class DisplayObject;
} // namespace vesk::engine

namespace vesk::common {
class ClothedAvatarProject;
class IAssets;
} // namespace vesk::common

namespace vesk::adventure::scenario {
class Scenario;
} // namespace vesk::adventure::scenario

namespace vesk::adventure::display {

class IActorOwner {
public:
    IActorOwner() = default;
    IActorOwner(const IActorOwner&) = delete;
    IActorOwner& operator=(const IActorOwner&) = delete;
    virtual ~IActorOwner() = default;

    [[nodiscard]] virtual const scenario::Scenario& scenario() const = 0;
    [[nodiscard]] virtual common::IAssets& assets() const = 0;
    // The dressed avatar of the avatar declaration with that id, or null.
    [[nodiscard]] virtual std::shared_ptr<common::ClothedAvatarProject>
    getClothedAvatarProject(const std::string& id) const = 0;
    // The story screen itself; a shake moves it.
    [[nodiscard]] virtual std::shared_ptr<engine::DisplayObject> displayObject() const = 0;
    [[nodiscard]] virtual const ActorServices& services() const = 0;
};

} // namespace vesk::adventure::display
