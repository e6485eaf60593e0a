/*
 * Runs a menu screen on its own asset layer, which setRootAssets puts over the navigator's root
 * layer and which must exist before initialize. Initialization makes that layer the sound source,
 * takes the title-bar project from it and lets the base class build and start the player. A tap on
 * the back button reaches startClosing through the parts table, and dispose releases the layer
 * last.
 */
#include "vesk/common/display/ScreenWithTitleBar.hpp"

#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/utils/SoundManager.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"

namespace vesk::common {

ScreenWithTitleBar::ScreenWithTitleBar()
{
    ControlPart back;
    back.objectType = "button";
    // False is not silence: playPartSound maps it to the cancel sound.
    back.se = false;
    back.event =
        ControlPart::PartCallback([this](const std::string& partName) { onBackButtonTriggered(partName); });
    (*partsConfig)[BACK_BUTTON] = back;
}

void ScreenWithTitleBar::setRootAssets(std::shared_ptr<IAssets> root)
{
    // A layer being replaced leaves the sound manager before it is disposed, so no lookup there
    // meets a disposed store.
    if (assets) {
        SoundManager::instance().removeAssets(*assets);
        assets->dispose();
    }
    root_ = std::move(root);
    assets = root_ ? std::make_shared<LayeredAssets>(root_) : nullptr;
}

void ScreenWithTitleBar::initialize()
{
    if (!assets) {
        throw engine::Error("ScreenWithTitleBar: no screen arguments");
    }
    auto& sounds = SoundManager::instance();
    sounds.removeAllAssets();
    sounds.addAssets(assets);
    // Must precede the base initialize, which builds the player from this project.
    project = assets->getProject(Projects::COMMON_4().id);
    SspjBasedControl::initialize();
    initBackground();
}

void ScreenWithTitleBar::startPlayer()
{
    player->setIsAutoPlay(false);
    player->start({}, titleBarAnimeName);
    player->setIsRepeatMode(false);
    player->layoutAtCenter();
    schedule().delayCall(guarded([](SspjBasedControl& self) {
                             if (auto* opening = self.animePlayer()) {
                                 opening->playLabel2Label("_start", "_start", nullptr, 0, OPENING_FRAMES);
                             }
                         }),
                         OPENING_DELAY_SECONDS);
}

void ScreenWithTitleBar::initBackground()
{
    if (const auto texture = assets->getTexture(CommonAssets::COMMON_BACKGROUND1)) {
        auto background = std::make_shared<engine::Image>(texture);
        background->setTouchable(false);
        // The player's display is already a child by now, so index 0 puts the background behind
        // it.
        addChildAt(background, 0);
    }
}

void ScreenWithTitleBar::onBackButtonTriggered(const std::string& /*partName*/)
{
    startClosing();
}

void ScreenWithTitleBar::dispose()
{
    if (disposed()) {
        return;
    }
    // The children and player go first, while the layer they were built from still exists.
    SspjBasedControl::dispose();
    if (assets) {
        SoundManager::instance().removeAssets(*assets);
        assets->dispose();
        assets.reset();
    }
}

} // namespace vesk::common
