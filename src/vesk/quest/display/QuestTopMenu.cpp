/*
 * Sets up three buttons with named events and opens them in steps. Construction fills the parts
 * configuration, initialize puts the background behind the animation, and startPlayer sets the
 * animation up and schedules the opening. The end of the opening sets opened_, which lets
 * onButtonTriggered pass taps on to the base.
 */
#include "vesk/quest/display/QuestTopMenu.hpp"

#include "vesk/common/display/Projects.hpp"
#include "vesk/quest/Quest.hpp"

#include "engine/display/Image.hpp"

namespace vesk::quest {
namespace {

common::ControlPart buttonPart(const char* event, common::ControlPart::Sound se, bool visible = true)
{
    common::ControlPart part;
    part.objectType = "button";
    part.se = std::move(se);
    part.event = std::string(event);
    // Visibility is written just for hidden parts; the others keep the default of ControlPart.
    if (!visible) {
        part.visible = false;
    }
    return part;
}

} // namespace

QuestTopMenu::QuestTopMenu(std::shared_ptr<common::IAssets> assets)
    : common::SspjBasedControl(assets->getProject(common::Projects::QUEST_TOP_MENU().id)),
      assets_(std::move(assets))
{
    (*partsConfig)[AREA_MAP_BUTTON] = buttonPart(AREA_MAP, std::string("se_001"));
    (*partsConfig)[FORMATION_BUTTON] = buttonPart(FORMATION, std::string("se_001"));
    (*partsConfig)[BACK_BUTTON] = buttonPart(BACK, {}, false);
}

void QuestTopMenu::initialize()
{
    // Added before the base initializes so that it lies at the back; without a texture the menu
    // goes without a background.
    if (const auto background = assets_->getTexture(Quest::TOP_BACKGROUND)) {
        addChild(std::make_shared<engine::Image>(background));
    }
    common::SspjBasedControl::initialize();
}

void QuestTopMenu::startPlayer()
{
    player->setIsAutoPlay(false);
    player->start(ANIME, ANIME);
    player->layoutAtCenter();
    // Both the delayed call and the end callback go through guarded, as they run after this method
    // has returned.
    schedule().delayCall(guarded([](common::SspjBasedControl& self) {
                             auto& menu = static_cast<QuestTopMenu&>(self);
                             menu.player->playLabel2Label("_start", END_LABEL,
                                                          menu.guarded([](common::SspjBasedControl& done) {
                                                              static_cast<QuestTopMenu&>(done).opened_ = true;
                                                          }),
                                                          0, 0);
                         }),
                         START_DELAY);
}

void QuestTopMenu::onButtonTriggered(const std::string& partName)
{
    // An early tap is dropped, not kept for later: its event is not sent once the opening ends.
    if (!opened_) {
        playPartSound(partName);
        return;
    }
    common::SspjBasedControl::onButtonTriggered(partName);
}

} // namespace vesk::quest
