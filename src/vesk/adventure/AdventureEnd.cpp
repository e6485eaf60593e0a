// The story player's scene bookkeeping and the end of a story: the read test, the tutorial flags,
// the end report at the reader's next tap, its retry, and the hand-back to the story menu.

#include "vesk/adventure/Adventure.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/adventure/display/UIFrame.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/StoryService.hpp"
#include "vesk/screenparam/StoryScreenParam.hpp"

#include "engine/ui/PopUpManager.hpp"

namespace vesk::adventure {

// Keeps only a plain pointer, so the node must outlive its time as the current scene. The read
// test runs once here and its result is stored; showCurrentP() combines it with the skipRead
// setting for each paragraph. A null scene counts as unread.
void Adventure::changeCurrentScene(const scenario::SceneNode* scene)
{
    currentScene_ = scene;
    isCurrentSceneAlreadyRead_ = scene != nullptr && checkAlreadyReadScene(scene->id);
}

bool Adventure::checkAlreadyReadScene(const std::string& sceneId) const
{
    // Without a scenario id there is nothing to match against, so every scene counts as new.
    // Below, null entries are passed over, and both ids must agree: the same scene id read under
    // another scenario does not count.
    if (currentScenarioId_.empty()) {
        return false;
    }
    return std::any_of(alreadyReadScenes_.begin(), alreadyReadScenes_.end(), [&](const auto& read) {
        return read && read->scenarioId == currentScenarioId_ && read->sceneId == sceneId;
    });
}

void Adventure::endScenario()
{
    // The paragraph index already lies past the last paragraph here, so neither a tap nor a timer
    // may advance it any more.
    canProceed_ = false;
    cancelAdvanceTimer();
    metrics::Tracker::sendEventLabel(SCREEN_NAME, scenarioName_, "end");
    if (Vesk::isInstalled()) {
        if (initialScenarioId_ == vesk::model::StoryService::STORY_ID_0TH) {
            Vesk::completeTutorial("0thStoryTutorial");
        } else if (initialScenarioId_ == vesk::model::StoryService::STORY_ID_1ST) {
            Vesk::completeTutorial("1stStoryTutorial");
        }
    }
    // The paragraph listener has to go before the new one is added; otherwise one tap would run
    // both handlers.
    uiFrame_->removeEventListeners(display::UIFrame::NEXT);
    nextListener_ =
        uiFrame_->addEventListener(display::UIFrame::NEXT, [this](engine::Event&) { onEndTapped(); });
}

void Adventure::onEndTapped()
{
    // Once: taps while the report is awaited send nothing.
    if (endTapped_) {
        return;
    }
    endTapped_ = true;
    // Standalone play ends through the quit callback alone: no report is sent and CLOSE is not
    // dispatched.
    if (standaloneMode_) {
        if (services_.quit) {
            services_.quit();
        }
        return;
    }
    tryToSendCmdEndStory();
}

void Adventure::tryToSendCmdEndStory()
{
    if (!services_.channel) {
        return;
    }
    data::CmdEndStory cmd;
    // Two ids go out: the scene the reader finished in and the story they started with, which can
    // differ from the current scenario after a jump.
    cmd.sceneId = currentScene_ != nullptr ? currentScene_->id : std::string();
    cmd.scriptId = initialScenarioId_;
    const int sequence =
        services_.channel->sendCommand(cmd, data::CmdEndStory::CMD,
                                       guarded<const std::shared_ptr<data::Message>&>(
                                           [](Adventure& self, const std::shared_ptr<data::Message>& reply) {
                                               // A null reply, or one of another type, casts to
                                               // null, and the story then closes without unlock
                                               // notices.
                                               const auto resp =
                                                   std::dynamic_pointer_cast<data::CmdEndStoryResp>(reply);
                                               self.close(resp ? resp->stories : std::nullopt);
                                           }));
    // A negative sequence means the command was not sent, so no reply will close the story. The
    // dialog takes over: yes calls this method again, directly and not through onEndTapped(),
    // whose flag stays set.
    if (sequence >= 0) {
        return;
    }
    auto dialog =
        std::make_shared<common::CommandRetryDialog>(assets_->getProject(common::Projects::POPUP().id));
    common::showPopUp(engine::PopUpManager::current(), dialog, guarded<int>([](Adventure& self, int result) {
                          if (result == common::PopUpDialogBase::RESULT_YES) {
                              self.tryToSendCmdEndStory();
                          } else {
                              self.services_.channel->fireNetworkErrorEvent();
                          }
                      }));
}

void Adventure::close(const std::optional<std::vector<std::shared_ptr<data::CmddHomeStoryPopup>>>& popUpInfos)
{
    // The parameter must be in place before CLOSE goes out, since its listener may change screens
    // at once. Story::readHandOver() reads it back: screenJump picks the place, popUpInfos the
    // notices.
    if (args_) {
        auto param = std::make_shared<screenparam::StoryScreenParam>();
        if (!returnLink_.empty()) {
            param->screenJump.emplace(returnLink_);
        }
        if (popUpInfos && !popUpInfos->empty()) {
            param->popUpInfos = popUpInfos;
        }
        args_->nextScreenParameter = std::move(param);
    }
    dispatchEventWith(CLOSE);
}

} // namespace vesk::adventure
