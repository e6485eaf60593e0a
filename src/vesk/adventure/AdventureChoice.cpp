// The story player's choices and jumps: the animated choice and the sliding list of locked
// options, the key check and the unlock request (90410) with its retry, and the jumps to a scene
// of this file, into another file (loaded again behind the dialog on a fresh layer) and to the
// end.

#include "vesk/adventure/Adventure.hpp"

#include "vesk/Constants.hpp"
#include "vesk/adventure/display/AvatarController.hpp"
#include "vesk/adventure/display/CastController.hpp"
#include "vesk/adventure/display/ChoiceDialog.hpp"
#include "vesk/adventure/display/DialogWithTransition.hpp"
#include "vesk/adventure/display/EffectPlayer.hpp"
#include "vesk/adventure/display/LoadingDialog.hpp"
#include "vesk/adventure/display/LockedChoiceDialog.hpp"
#include "vesk/adventure/display/UIFrame.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <algorithm>

namespace vesk::adventure {
namespace {

// Control enters at showChoice, which offers the current scene's options through one of two
// dialogs, and both report the pick to onOptionSelected. A free option goes straight on, while a
// locked one first passes the stock check, the reader's consent and the reply to useKeyItem. Both
// ways meet in goSelectedOption, and jumpTo then sorts the target into an end, another file or a
// scene. Each jump clears the stage state before it sets up what follows, and a file jump also
// swaps the asset layer.
constexpr const char* kPlainPlate = "adventure_select";
constexpr const char* kCharacterPlate = "adventure_select_ch0";

// The number is the price of the option, not the keys held: a key named "A" with a price of 2 puts
// "A", a times sign between full-width spaces and 2 above the question.
std::string keyQuestion(const std::string& keyName, std::int32_t num)
{
    return keyName + "\u3000×\u3000" + std::to_string(num) + "\n\nキーを消費してストーリーを読みますか？";
}

std::string keyShortage(const std::string& keyName, std::int32_t num)
{
    return "キー「" + keyName + "」が不足しています。\n\n" + std::to_string(num) + " 個必要です。";
}

// Shows the dialog over the screen; a screen without a pop-up manager holds it itself.
void addModal(Adventure& screen, const std::shared_ptr<engine::DisplayObject>& dialog)
{
    if (auto* popUps = engine::PopUpManager::current()) {
        popUps->addPopUp(dialog);
    } else {
        screen.addChild(dialog);
    }
}

} // namespace

const scenario::SceneNode& Adventure::findSceneById(const std::string& sceneId) const
{
    // Before a scenario is set the lookup fails just as for an unknown id, so callers get a valid
    // reference or an exception and need no null test.
    const auto* scene = scenario_ ? scenario_->findSceneById(sceneId) : nullptr;
    if (scene == nullptr) {
        throw engine::Error("指定されたsceneが見つかりません: " + sceneId);
    }
    return *scene;
}

std::shared_ptr<engine::Texture> Adventure::getChoiceTexture(std::int32_t charId) const
{
    // The range test also protects the name built below, which puts a single digit after a fixed
    // "0": id 3 gives "adventure_select_ch03".
    if (charId < 0 || charId > Constants::CHAR_ID_LAST) {
        throw engine::ArgumentError("charId: " + std::to_string(charId));
    }
    const std::string name = charId == 0 ? kPlainPlate : kCharacterPlate + std::to_string(charId);
    // A missing layer, project or cell is not an error here: the result is then a null texture,
    // which the caller has to expect.
    const auto project = assets_ ? assets_->getProject(common::Projects::ADV().id) : nullptr;
    const auto cell = project ? project->findCell(name) : nullptr;
    return cell ? cell->texture() : nullptr;
}

// The current scene must have a select node, which is read without a test. The choice stays open
// after this returns, and the story goes on only through the SELECTED listener.
void Adventure::showChoice()
{
    const auto& options = currentScene_->select->options;
    if (currentScene_->select->isLocked()) {
        auto list = std::make_shared<display::LockedChoiceDialog>(this, options);
        auto wrapper = std::make_shared<display::DialogWithTransition>(list);
        // The listener holds the wrapper and the list weakly, so that it does not itself keep
        // alive the dialogs it listens to.
        popUpListeners_.add(list->addEventListener(
            display::LockedChoiceDialog::SELECTED, [this, weakWrapper = std::weak_ptr(wrapper),
                                                    weakList = std::weak_ptr(list)](engine::Event& event) {
                if (const auto* option = event.dataAs<scenario::OptionNode>()) {
                    // The option is copied because handling it can close the dialog and replace
                    // the scenario while its text and target are still being read.
                    onOptionSelected(scenario::OptionNode(*option), weakWrapper.lock(), weakList.lock());
                }
            }));
        choice_ = wrapper;
        addModal(*this, wrapper);
    } else {
        auto dialog = std::make_shared<display::ChoiceDialog>(assets_->getProject(common::Projects::ADV().id),
                                                              options, actorServices_.animeContext());
        popUpListeners_.add(
            dialog->addEventListener(display::ChoiceDialog::SELECTED, [this](engine::Event& event) {
                if (const auto* option = event.dataAs<scenario::OptionNode>()) {
                    // A plain choice has no wrapper to close and no list to reset, and the later
                    // steps test for both.
                    onOptionSelected(scenario::OptionNode(*option), nullptr, nullptr);
                }
            }));
        choice_ = dialog;
        addModal(*this, dialog);
        dialog->show();
    }
    // Reading is held while the choice is up; goSelectedOption undoes this line and the next.
    canProceed_ = false;
    uiFrame_->setLogTextVisible(false);
}

const data::CmddStoryCharacterKey& Adventure::keyOf(std::int32_t charId) const
{
    const auto found = requiredKeyDic_.find(charId);
    // An entry with a null key counts as missing, so the reference returned is never made from a
    // null pointer.
    if (found == requiredKeyDic_.end() || !found->second) {
        throw engine::Error("No keyInfo found, charId: " + std::to_string(charId));
    }
    return *found->second;
}

void Adventure::onOptionSelected(const scenario::OptionNode& option,
                                 const std::shared_ptr<display::DialogWithTransition>& wrapper,
                                 const std::shared_ptr<display::LockedChoiceDialog>& list)
{
    if (!option.isLocked()) {
        if (wrapper) {
            wrapper->close();
        }
        goSelectedOption(option);
        return;
    }
    const auto& key = keyOf(option.charId);
    // The stock map is keyed by unsigned ids, hence the cast. An item without an entry counts as 0
    // keys held.
    const auto stock = keyStockDic_.find(static_cast<std::uint32_t>(key.keyItemId));
    const std::int32_t held = stock == keyStockDic_.end() ? 0 : stock->second;
    const std::string keyName = key.keyItemName.value_or("");
    const auto popUpProject = assets_->getProject(common::Projects::POPUP().id);
    // The option was not taken: the same row can be picked again.
    auto pickAgain = [weakList = std::weak_ptr(list)] {
        if (const auto shown = weakList.lock()) {
            shown->reset();
        }
    };
    // Holding exactly the price is enough: with a price of 3, a stock of 3 leads to the question
    // and a stock of 2 to the shortage message.
    if (held >= key.num) {
        auto question = std::make_shared<common::YesNoDialog>(popUpProject, keyQuestion(keyName, key.num));
        // The answer may come after the screen is disposed; guarded then drops it, and otherwise
        // hands the live screen in as self.
        common::showPopUp(engine::PopUpManager::current(), question,
                          guarded<int>([option, weakWrapper = std::weak_ptr(wrapper),
                                        pickAgain](Adventure& self, int result) {
                              if (result == common::PopUpDialogBase::RESULT_YES) {
                                  self.useKeyItem(option, weakWrapper.lock());
                              } else {
                                  pickAgain();
                              }
                          }));
        return;
    }
    auto shortage = std::make_shared<common::OkDialog>(popUpProject, keyShortage(keyName, key.num));
    // This callback needs no guard, since it captures only the weak list and never touches the
    // screen.
    common::showPopUp(engine::PopUpManager::current(), shortage, [pickAgain](int) { pickAgain(); });
}

void Adventure::useKeyItem(const scenario::OptionNode& option,
                           const std::shared_ptr<display::DialogWithTransition>& wrapper)
{
    // The key is looked up anew on each call, because a retry enters here again with nothing but
    // the option and the wrapper.
    const auto& key = keyOf(option.charId);
    if (!services_.channel) {
        return;
    }
    data::CmdUnlockStorySelection cmd;
    cmd.scriptId = currentScenarioId_;
    cmd.characterId = option.charId;
    cmd.sceneId = currentScene_->id;
    cmd.keyItemId = key.keyItemId;
    // The item id and the price are copied for the reply, which arrives later and so does not
    // depend on the key reference staying valid.
    const auto keyItemId = static_cast<std::uint32_t>(key.keyItemId);
    const std::int32_t num = key.num;
    const int sequence =
        services_.channel->sendCommand(cmd, data::CmdUnlockStorySelection::CMD,
                                       guarded<const std::shared_ptr<data::Message>&>(
                                           [option, weakWrapper = std::weak_ptr(wrapper), keyItemId,
                                            num](Adventure& self, const std::shared_ptr<data::Message>&) {
                                               // The server took the keys: a later option is checked against
                                               // what is left.
                                               auto& stock = self.keyStockDic_[keyItemId];
                                               // The stock is lowered only on the reply, so a
                                               // failed send costs nothing locally. With 5 held and
                                               // a price of 3, 2 remain; the floor of 0 keeps a
                                               // smaller local count from going negative.
                                               stock = std::max(stock - num, 0);
                                               if (const auto shown = weakWrapper.lock()) {
                                                   shown->close();
                                               }
                                               self.goSelectedOption(option);
                                           }));
    // A negative sequence number is treated as a failed send and leads to the retry dialog.
    // Otherwise the reply callback carries the story on.
    if (sequence >= 0) {
        return;
    }
    auto retry =
        std::make_shared<common::CommandRetryDialog>(assets_->getProject(common::Projects::POPUP().id));
    common::showPopUp(
        engine::PopUpManager::current(), retry,
        guarded<int>([option, weakWrapper = std::weak_ptr(wrapper)](Adventure& self, int result) {
            if (result == common::PopUpDialogBase::RESULT_YES) {
                // Yes repeats the whole request, and a further failure brings the dialog up again.
                self.useKeyItem(option, weakWrapper.lock());
            } else {
                self.services_.channel->fireNetworkErrorEvent();
            }
        }));
}

void Adventure::goSelectedOption(const scenario::OptionNode& option)
{
    canProceed_ = true;
    // The event goes out before the jump, so it carries the scenario name under which the choice
    // was made.
    metrics::Tracker::sendEventLabel(SCREEN_NAME, scenarioName_, option.text);
    uiFrame_->setLogTextVisible(true);
    uiFrame_->setLogText({});
    // The picked option joins the log as a line of its own in corner brackets, before the jump can
    // add anything after it.
    scenarioLog_.push_back("\n「" + option.text + "」\n");
    jumpTo(option);
}

// The target is taken by value, since the node may belong to the scene or file that the jump
// replaces.
void Adventure::jumpTo(scenario::JumpNode target)
{
    // The end marker is tested first, so it wins even when the target also names a scenario. A
    // named scenario in turn wins over the scene id, which is not handed to jumpToFile.
    if (target.sceneId == scenario::JumpNode::END) {
        endScenario();
    } else if (target.hasScenarioId()) {
        jumpToFile(*target.scenarioId);
    } else {
        jumpToScene(target.sceneId);
    }
}

void Adventure::jumpToScene(const std::string& sceneId)
{
    // The lookup comes before any reset, so an unknown id throws with the old scene still in
    // place.
    const auto& scene = findSceneById(sceneId);
    // Scenes without paragraphs that jump on run in one call: a loop of them never ends.
    emptySceneJumps_ = scene.pList.empty() ? emptySceneJumps_ + 1 : 0;
    // In a file of 3 scenes, three empty ones in a row pass and a fourth throws, since it must
    // repeat one of them. A scene with paragraphs sets the count back to 0.
    if (emptySceneJumps_ > scenario_->scenes.size()) {
        throw engine::Error("Scenes without paragraphs jump in a loop: " + sceneId);
    }
    resetSceneState();
    changeCurrentScene(&scene);
    canProceed_ = true;
    nextScenarioP();
}

void Adventure::jumpToFile(const std::string& scenarioId)
{
    // Read first: a file that cannot be read leaves the stage as it is.
    auto loaded = scenario::Scenario::loadRelativePath(scenario_->baseDir, scenarioId);
    resetScenarioState();
    // The URL is rebuilt from the loaded file: a base directory "story/" and an id "s2" give
    // "story/s2" followed by the suffix. This has to precede the move of the loaded scenario
    // below.
    scenarioUrl_ = loaded->baseDir + loaded->id + scenario::Scenario::SUFFIX;
    addChild(loadingDialog_);
    // The HUD's and the dialogs' sounds, on the new layer too.
    common::SoundManager::enqueueCommonSE(*assets_);
    startScenario(std::move(loaded));
}

void Adventure::clearActors()
{
    castControllers_.clear();
    // Casts still fading out are dropped too, so no fade from the old scene runs on into the next.
    exitingCasts_.clear();
    for (const auto& avatar : avatarControllers_) {
        avatar->dispose();
    }
    avatarControllers_.clear();
}

void Adventure::resetSceneState()
{
    // The index stands one before the first paragraph, because jumpToScene goes on with
    // nextScenarioP instead of showing a paragraph itself.
    currentPIndex_ = -1;
    clearActors();
    hideBackground();
}

void Adventure::resetScenarioState()
{
    // The "next" listener goes first, so a tap cannot advance a scenario that is being taken
    // apart.
    nextListener_.reset();
    hideBackground();
    // The actors leave before the clothed avatar projects are disposed below, so no avatar stays
    // on stage with a disposed project.
    clearActors();
    for (const auto& [id, project] : clothedAvatarProjects_) {
        project->dispose();
    }
    clothedAvatarProjects_.clear();
    if (effectLayer_) {
        effectLayer_->removeChildren(true);
    }
    clearTransitions();
    effectPlayers_.clear();

    // The HUD's projects move to a fresh layer; the old scenario's files go with the old one.
    std::vector<std::pair<std::string, std::shared_ptr<sspjplayer::Project>>> kept;
    for (const auto* info :
         {&common::Projects::ADV(), &common::Projects::VOLUME_SETTING(), &common::Projects::POPUP()}) {
        // Removing a project takes it out of the old layer, so disposing that layer does not take
        // the project with it. One that was not there is skipped.
        if (auto project = assets_->removeProject(info->id)) {
            kept.emplace_back(info->id, std::move(project));
        }
    }
    // The sound manager lets go of the old layer while it still exists; only then is it disposed
    // and replaced.
    common::SoundManager::instance().removeAssets(*assets_);
    assets_->dispose();
    assets_ = makeLayer();
    for (auto& [id, project] : kept) {
        // The projects return under the same ids, so lookups by id such as the one in
        // getChoiceTexture keep working on the new layer.
        assets_->addProject(id, std::move(project));
    }
}

} // namespace vesk::adventure
