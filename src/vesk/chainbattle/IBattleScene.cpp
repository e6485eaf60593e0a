/*
 * Adapts the concrete battle screen to the scene interface by forwarding calls to one shared
 * screen, which is also the display object handed out by view. The adapter's class is local, so
 * callers reach it through the interface alone.
 */
#include "vesk/chainbattle/IBattleScene.hpp"

namespace vesk::chainbattle {
namespace {

class AvatarBattleScene final : public IBattleScene {
public:
    explicit AvatarBattleScene(std::shared_ptr<AvatarBattleScreen> screen) : screen_(std::move(screen)) {}

    [[nodiscard]] std::shared_ptr<engine::DisplayObject> view() const override { return screen_; }
    void start() override { screen_->start(); }
    void play() override { screen_->play(); }
    void stop() override { screen_->stop(); }

private:
    std::shared_ptr<AvatarBattleScreen> screen_;
};

} // namespace

std::shared_ptr<IBattleScene> makeAvatarBattleScene(const BattleSceneParts& parts)
{
    // The adapter shares ownership of the screen, which therefore lives at least as long as the
    // adapter.
    return std::make_shared<AvatarBattleScene>(std::make_shared<AvatarBattleScreen>(
        parts.assetManager, parts.bundle, parts.projects, parts.background, parts.battle, parts.attackGauge,
        parts.services));
}

} // namespace vesk::chainbattle
