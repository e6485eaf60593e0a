/*
 * Starts a fixed first scenario from the story screen. The "adv" leave runs startFirstScenario,
 * which sends the start command; the reply handler then builds the story player's parameter and
 * dispatches "adv". The handler reaches the screen through a weak pointer, so a reply that comes
 * after the screen is gone does nothing.
 */
#include "vesk/placeholder/StoryPlaceholder.hpp"

#include "vesk/OuterFrame.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"

namespace vesk::placeholder {

StoryPlaceholder::StoryPlaceholder()
    : PlaceholderScreen(
          {"story",
           Slot::ReadAndClear,
           {{"adv",
             [](PlaceholderScreen& screen) { static_cast<StoryPlaceholder&>(screen).startFirstScenario(); },
             true}},
           {}})
{
}

void StoryPlaceholder::opened()
{
    if (Vesk::isTutorialCompleted("1stStoryTutorial")) {
        if (const auto frame =
                std::dynamic_pointer_cast<OuterFrame>(common::OuterFrameBase::findInstance(this));
            frame && frame->uiFrame()) {
            frame->uiFrame()->setButtonsEnabled(true);
        }
    }
}

void StoryPlaceholder::startFirstScenario()
{
    data::CmdStartStory cmd;
    cmd.id = FIRST_SCENARIO;
    // Without a known status the request reports a stamina of 0.
    cmd.staminaAtRequest = Vesk::currentStatus ? static_cast<data::Uint>(Vesk::currentStatus->stamina) : 0;
    // self_ is owned by the screen alone, so this weak pointer expires with the screen and the raw
    // pointer inside is never read afterwards.
    const std::weak_ptr<StoryPlaceholder*> self = self_;
    Vesk::wsClient().sendCommand(
        cmd, data::CmdStartStory::CMD, [self](const std::shared_ptr<data::Message>& reply) {
            const auto screen = self.lock();
            if (!screen || (*screen)->disposed()) {
                return;
            }
            const auto resp = std::dynamic_pointer_cast<data::CmdStartStoryResp>(reply);
            // A null reply or one of another type raises the network error event, and the screen
            // stays.
            if (!resp) {
                Vesk::wsClient().fireNetworkErrorEvent();
                return;
            }
            StoryPlaceholder& story = **screen;
            // Filled in before the event so that a listener changing screens on "adv" finds it.
            story.screenArgs()->nextScreenParameter = std::make_shared<screenparam::ADVScreenParam>(
                FIRST_SCENARIO, resp->sceneList, resp->keyList, RETURN_LINK);
            // Listeners may let go of the screen during the dispatch; this reference keeps it
            // alive until the call returns.
            const auto keep = story.shared_from_this();
            story.dispatchEventWith("adv");
        });
}

} // namespace vesk::placeholder
