// The result screens' pop-up chain after the tap: the rewards one by one (a card's evolution after
// its own pop-up), the unlocked stories, the reward note and the friend offer, then the closing.

#include "vesk/chainbattle/result/AbstractResult.hpp"

#include "vesk/chainbattle/result/ResultTexts.hpp"
#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/display/CardEvolution.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/OkWithItemDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/rules/BattleRules.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/model/data/ItemInfo.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/ui/PopUpManager.hpp"

#include <filesystem>

namespace vesk::chainbattle {
namespace {

// Cards take their picture from the reward's thumbnail, while the other categories use
// imgFileName.
constexpr std::uint32_t CATEGORY_CARD = 14;
constexpr const char* SE_EVOLUTION = "se_020";
// An offer reply that is not one: the answer of an unknown status.
constexpr std::uint32_t NO_STATUS = 0xFFFFFFFF;

void playSound(std::string_view name)
{
    common::SoundManager::instance().playSE(std::string(name), true);
}

// Index 0 and ids past the end of the name table give no icon. With a table of 100 names, 1 to 99
// are accepted, while 0, -1 and 100 return nullopt. The size is cast to a signed type so that a
// negative id compares as negative.
std::optional<std::string> iconOf(std::int32_t charId)
{
    if (charId < 1 || charId >= static_cast<std::int32_t>(common::CharIconManager::iconNames.size())) {
        return std::nullopt;
    }
    return utils::AssetUtil::resolveNativeResFile(common::CharIconManager::getIconImagePath(charId));
}

} // namespace

// The state changes before the chain runs, because with no reward, story, note or offer to show
// the calls below reach outPlay() within this same call.
void AbstractResult::showDropItems()
{
    state_ = State::PopUps;
    showNextReward();
}

// Takes one reward off the queue per call. The next call comes when its dialog closes, or after
// the evolution, so the pop-ups follow one another without a loop. An empty queue hands over to
// the stories.
void AbstractResult::showNextReward()
{
    if (rewards_.empty()) {
        showNextStory();
        return;
    }
    // The pointer is copied before pop_front() destroys the queue's entry, and the dialog's
    // callback captures it again, so the reward's data still exists when the dialog closes.
    const auto reward = rewards_.front();
    rewards_.pop_front();
    if (!reward) {
        // An empty entry ends the items.
        rewards_.clear();
        showNextStory();
        return;
    }
    // The dialog confines the icon's name below the item pictures.
    const model::ItemInfo item(
        reward->itemId,
        (reward->itemCategory == CATEGORY_CARD ? reward->thumbnail : reward->imgFileName).value_or(""),
        reward->name.value_or(""), "", reward->num, reward->itemCategory);
    const auto project = args_->assets ? args_->assets->getProject(common::Projects::POPUP().id) : nullptr;
    showDialog(std::make_shared<common::OkWithItemDialog>(project, ResultTexts::rewardMessage(*reward), item),
               [reward](AbstractResult& self, int) {
                   // Just one of the two branches continues the chain here. showEvolution() calls
                   // showNextReward() itself, so calling it here as well would take a second
                   // reward while the first is still evolving.
                   if (reward->isEvolution) {
                       self.showEvolution(*reward);
                   } else {
                       self.showNextReward();
                   }
               });
    playSound(data::rewardSound(reward->rarity));
}

// Plays the evolution of a card whose own dialog has just closed, then goes on to the next reward.
// Without a pop-up manager or a juggler there is nothing to show or drive it with, so the
// animation is skipped and the chain still moves on.
void AbstractResult::showEvolution(const data::CmddChainBattleReward& reward)
{
    auto* popUps = engine::PopUpManager::current();
    if (popUps == nullptr || services_.juggler == nullptr) {
        showNextReward();
        return;
    }
    // The evolution view takes a gacha card, so the reward's before, after and thumbnail pictures
    // are copied into one.
    data::CmddCardGacha card;
    card.isEvolution = true;
    card.isNew = false;
    card.evolutionBeforeUrl = reward.evolutionBeforeFileName;
    card.evolutionAfterUrl = reward.evolutionAfterFileName;
    card.thumbnailUrl = reward.thumbnail;
    playSound(SE_EVOLUTION);
    // The stills load through the root layer's services into a store of the view's own.
    const auto* root = dynamic_cast<const common::LayeredAssets*>(args_->assets.get());
    // The store factory captures the services by value and does not refer back to this screen.
    // When the root is not a LayeredAssets, the store gets default services.
    auto view = std::make_shared<common::CardEvolution>(
        std::move(card), *services_.juggler,
        [services =
             root ? root->services() : common::AssetServices{}]() -> std::shared_ptr<utils::IAssetManager> {
            auto store = std::make_shared<common::LayeredAssets>(nullptr, services);
            store->setPathResolver([](const std::string& path) {
                return std::filesystem::path(utils::AssetUtil::resolveNativeResFile(path));
            });
            return store;
        });
    // The member is set before start(), since the end callback finds the view through it.
    evolution_ = view;
    popUps->addPopUp(view, true, false);
    view->start(guarded<>(std::function<void(AbstractResult&)>([](AbstractResult& self) {
        // The exchange empties the member before the removal, so the view is taken down once. The
        // isPopUp() check leaves the manager alone if the view is no longer one of its pop-ups.
        if (auto shown = std::exchange(self.evolution_, nullptr)) {
            if (auto* manager = engine::PopUpManager::current(); manager && manager->isPopUp(*shown)) {
                manager->removePopUp(*shown, true);
            }
        }
        self.showNextReward();
    })));
}

// A null story is skipped and the walk goes on, whereas a null reward ends the rewards. The
// stories A, null, B show A and B; the rewards A, null, B show only A.
void AbstractResult::showNextStory()
{
    if (stories_.empty()) {
        showPresent();
        return;
    }
    const auto story = stories_.front();
    stories_.pop_front();
    if (!story) {
        showNextStory();
        return;
    }
    showDialog(okDialog(ResultTexts::storyMessage(*story)),
               [](AbstractResult& self, int) { self.showNextStory(); });
}

void AbstractResult::showPresent()
{
    if (!present_) {
        showOffer();
        return;
    }
    // Cleared before the dialog opens, so a later call passes straight on to the offer.
    present_ = false;
    showDialog(okDialog(ResultTexts::PRESENT), [](AbstractResult& self, int) { self.showOffer(); });
}

// Asks only when the offer flag is set and the record has an assist; otherwise the screen closes
// at once. The flag is cleared first, so the question is put once.
void AbstractResult::showOffer()
{
    const auto& assist = record_->assist;
    if (!offer_ || !assist) {
        outPlay();
        return;
    }
    offer_ = false;
    auto question = std::make_shared<common::YesNoDialog>(
        args_->assets ? args_->assets->getProject(common::Projects::POPUP().id) : nullptr,
        ResultTexts::offerQuestion(assist->name));
    question->iconFile = iconOf(assist->charId);
    showDialog(question, [](AbstractResult& self, int result) {
        // Only a yes sends the request; every other result closes the screen.
        if (result == common::PopUpDialogBase::RESULT_YES) {
            self.sendOffer();
        } else {
            self.outPlay();
        }
    });
}

void AbstractResult::sendOffer()
{
    // The id is copied out so that the builder below depends on neither the record nor this
    // screen. Each call of the builder makes a new request with the same id.
    const double userId = record_->assist->playerId;
    sendWithRetry(
        [userId]() -> std::shared_ptr<data::Message> {
            auto request = std::make_shared<data::CmdOfferFriend>();
            request->userId = userId;
            return request;
        },
        data::CmdOfferFriend::CMD,
        [](AbstractResult& self, const std::shared_ptr<data::Message>& reply) {
            self.showOfferAnswer(reply);
        });
}

void AbstractResult::showOfferAnswer(const std::shared_ptr<data::Message>& reply)
{
    // A null reply or one of another type fails the cast and becomes NO_STATUS, which lies past
    // the answer table and so gives the general error text. Closing the dialog leads to outPlay()
    // whatever the answer was.
    const auto answer = std::dynamic_pointer_cast<data::CmdOfferFriendResp>(reply);
    showDialog(okDialog(std::string(ResultTexts::offerAnswer(answer ? answer->status : NO_STATUS))),
               [](AbstractResult& self, int) { self.outPlay(); });
}

} // namespace vesk::chainbattle
