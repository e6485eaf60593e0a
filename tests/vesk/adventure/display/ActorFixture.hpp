#pragma once
// A fixture owner for the story player's stage actors: a scenario read from text, a fake asset
// layer, the dressed avatars by id and a screen on a stage, all on a hand-driven clock.

#include "vesk/adventure/display/IActorOwner.hpp"
#include "vesk/adventure/scenario/ScenarioTestSupport.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"

#include "support/FakeAssets.hpp"

#include <map>
#include <memory>
#include <string>

namespace vesk::adventure::display::testsupport {

class FixtureOwner : public IActorOwner {
public:
    explicit FixtureOwner(const std::string& xml = "<scenario/>", engine::Renderer* renderer = nullptr)
        : scenario_(scenario::testsupport::read(xml))
    {
        services_.juggler = &clock;
        services_.renderer = renderer;
        stage->addChild(screen);
        screen->addChild(layer);
    }

    [[nodiscard]] const scenario::Scenario& scenario() const override { return *scenario_; }
    [[nodiscard]] common::IAssets& assets() const override { return *assets_; }
    [[nodiscard]] std::shared_ptr<common::ClothedAvatarProject>
    getClothedAvatarProject(const std::string& id) const override
    {
        const auto found = avatars.find(id);
        return found == avatars.end() ? nullptr : found->second;
    }
    [[nodiscard]] std::shared_ptr<engine::DisplayObject> displayObject() const override { return screen; }
    [[nodiscard]] const ActorServices& services() const override { return services_; }

    [[nodiscard]] vesk::testing::FakeAssets& fakeAssets() { return *assets_; }
    ActorServices& mutableServices() { return services_; }

    // Steps the clock by whole frames of 1/60 s.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.advanceTime(1.0 / 60);
        }
    }
    // Steps the clock by exactly this much, in one advance.
    void step(double seconds) { clock.advanceTime(seconds); }

    engine::Juggler clock;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    std::shared_ptr<engine::DisplayObjectContainer> screen =
        std::make_shared<engine::DisplayObjectContainer>();
    std::shared_ptr<engine::DisplayObjectContainer> layer =
        std::make_shared<engine::DisplayObjectContainer>();
    std::map<std::string, std::shared_ptr<common::ClothedAvatarProject>> avatars;

private:
    scenario::Scenario::Ptr scenario_;
    std::shared_ptr<vesk::testing::FakeAssets> assets_ =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    ActorServices services_;
};

} // namespace vesk::adventure::display::testsupport
