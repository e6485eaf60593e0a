#pragma once
// A stand-in for the puzzle's side-view scene, for the puzzle's tests and benchmarks.

#include "vesk/chainbattle/IBattleScene.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <memory>

namespace vesk::chainbattle::testing {

// Stands in for the side-view scene: records start, play and stop, and raises events when told.
class FakeScene : public engine::DisplayObjectContainer {
public:
    class Handle : public IBattleScene {
    public:
        explicit Handle(std::shared_ptr<FakeScene> scene) : scene_(std::move(scene)) {}
        [[nodiscard]] std::shared_ptr<engine::DisplayObject> view() const override { return scene_; }
        void start() override { ++scene_->starts; }
        void play() override { ++scene_->plays; }
        void stop() override { ++scene_->stops; }

    private:
        std::shared_ptr<FakeScene> scene_;
    };

    void raise(const char* event) { dispatchEventWith(event); }

    int starts = 0;
    int plays = 0;
    int stops = 0;
    std::shared_ptr<engine::Texture> background;
};

// A factory of fake scenes that keeps the last one made.
inline BattleSceneFactory fakeSceneFactory(std::shared_ptr<FakeScene>& made)
{
    return [&made](const BattleSceneParts& parts) {
        made = std::make_shared<FakeScene>();
        made->background = parts.background;
        return std::make_shared<FakeScene::Handle>(made);
    };
}

} // namespace vesk::chainbattle::testing
