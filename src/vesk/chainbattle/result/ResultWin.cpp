/*
 * Runs the won quest's own part of the result flow. The end reply fills the stories and the reward
 * note's flag, then three chained steps load the sounds, set the counters and rewards, and refresh
 * the player's data. Each step calls notify() on the chain when it is done, and the next one waits
 * for that. The queues and flags filled here are used up later by the base class's pop-up chain.
 * Disposal undoes the sound registration made by the first step.
 */
#include "vesk/chainbattle/result/ResultWin.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/rules/BattleRules.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/model/data/QuestScore.hpp"
#include "vesk/net/CommandResponseBundle.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/FunctionChain.hpp"

#include <filesystem>

namespace vesk::chainbattle {

namespace {

// Either reply may be null, so each is applied on its own and a missing one leaves that part of
// the hub's data as it was.
void applyToHub(const std::shared_ptr<data::CmdGetPlayerInfoResp>& player,
                const std::shared_ptr<data::CmdGetCharacterListResp>& characters)
{
    if (player) {
        Vesk::serverEvent().onCmdGetPlayerInfoResp(player);
    }
    if (characters) {
        Vesk::setCharFormation(model::FormationChar::fromCharacterDispList(characters->characterList));
    }
}

} // namespace

// An empty function is replaced by applyToHub, so refresh() can call the member without checking
// it.
ResultWin::ResultWin(Services services, ApplyRefresh applyRefresh)
    : AbstractResult(std::move(services)), applyRefresh_(applyRefresh ? std::move(applyRefresh) : applyToHub)
{
}

ResultWin::~ResultWin() = default;

// A null reply clears the note flag and leaves the stories as they are. The reply is also kept for
// setNextScreenParameter(), which looks in it for a newly opened area.
void ResultWin::keepEndReply(const std::shared_ptr<data::CmdEndQuestResp>& reply)
{
    endReply_ = reply;
    if (reply && reply->stories) {
        stories_.assign(reply->stories->begin(), reply->stories->end());
    }
    present_ = reply && reply->present;
}

void ResultWin::addShowSteps(utils::FunctionChain& chain)
{
    chain.f(step(&ResultWin::loadAssets))->f(step(&ResultWin::setValues))->f(step(&ResultWin::refresh));
}

void ResultWin::loadAssets(const Chain& chain)
{
    const auto* root = dynamic_cast<const common::LayeredAssets*>(args_->assets.get());
    // The sounds get a store of their own under the screen's assets, so dispose() can remove and
    // release just these.
    sounds_ = std::make_shared<common::LayeredAssets>(args_->assets,
                                                      root ? root->services() : common::AssetServices{});
    sounds_->debugName = "resultSound";
    sounds_->setPathResolver([](const std::string& path) {
        return std::filesystem::path(utils::AssetUtil::resolveNativeResFile(path));
    });
    for (const auto& sound : SOUNDS) {
        sounds_->enqueueWithName(std::string(sound.file), std::string(sound.name));
    }
    // The callback holds the screen weakly, so a pending load does not keep it alive.
    sounds_->loadQueue(
        [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()), chain](double progress) {
            const auto alive = weak.lock();
            // Progress below 1 is ignored, and a load that completes after the screen is gone or
            // disposed must not register its sounds: dispose() has already run and would not
            // remove them again.
            if (progress < 1 || !alive || alive->disposed()) {
                return;
            }
            auto& self = static_cast<ResultWin&>(*alive);
            common::SoundManager::instance().addAssets(self.sounds_);
            // Tells dispose() that the sound manager holds the store; a load cut short leaves
            // nothing to remove there.
            self.soundsRegistered_ = true;
            chain->notify();
        });
}

void ResultWin::setValues(const Chain& chain)
{
    const auto& data = record_->battleData;
    // Without battle data or a treasure, a default-built one stands in, so the code below can read
    // it without further checks.
    const auto treasure =
        data && data->treasure ? data->treasure : std::make_shared<data::CmddChainBattleTreasure>();
    setValuesBefore(*treasure);
    const auto score = record_->score ? *record_->score : model::QuestScore();
    setCounter(Counter::CBox, score.treasureBoxCommonCount);
    setCounter(Counter::RBox, score.treasureBoxRCount);
    setCounter(Counter::HrBox, score.treasureBoxHRCount);
    setCounter(Counter::SrBox, score.treasureBoxSRCount);
    setCounter(Counter::Exp, treasure->acquiredExp);
    setCounter(Counter::Gold, treasure->acquiredGold);
    setCounter(Counter::FriendPoint, treasure->acquiredFriendPoint);
    if (treasure->rewardList) {
        // Fills the queue that showNextReward() empties one by one; without a list the queue is
        // left alone.
        rewards_.assign(treasure->rewardList->begin(), treasure->rewardList->end());
    }
    offer_ = record_->assist && !record_->assist->isFriend;
    chain->notify();
}

// Sends both requests and joins them in one bundle by the numbers that sendCommand() returns, so
// the chain goes on from a single success handler. Both handlers are set before the bundle is
// handed to the collector.
void ResultWin::refresh(const Chain& chain)
{
    auto& channel = *services_.channel;
    const int info = channel.sendCommand(data::CmdGetPlayerInfo(), data::CmdGetPlayerInfo::CMD, nullptr);
    const int characters =
        channel.sendCommand(data::CmdGetCharacterList(), data::CmdGetCharacterList::CMD, nullptr);
    auto bundle = std::make_shared<net::CommandResponseBundle>(std::vector<int>{info, characters});
    bundle->success(guarded<const net::CommandResponseBundle::Results&>(
        [chain](AbstractResult& self, const net::CommandResponseBundle::Results& results) {
            // A missing result gives null, and the casts below pass null through, so applyRefresh_
            // must accept null for either argument.
            const auto find = [&results](int no) {
                const auto found = results.find(no);
                return found == results.end() ? nullptr : found->second;
            };
            const auto player =
                std::dynamic_pointer_cast<data::CmdGetPlayerInfoResp>(find(data::CmdGetPlayerInfoResp::CMD));
            const auto list = std::dynamic_pointer_cast<data::CmdGetCharacterListResp>(
                find(data::CmdGetCharacterListResp::CMD));
            static_cast<ResultWin&>(self).applyRefresh_(player, list);
            // Comes after the refresh is applied, so whatever follows in the chain works with the
            // new data.
            chain->notify();
        }));
    // A failed refresh ends the chain: the panel does not start.
    bundle->failure(guarded<const net::CommandResponseBundle::Results&>(
        [channel = services_.channel](AbstractResult&, const net::CommandResponseBundle::Results&) {
            channel->fireNetworkErrorEvent();
        }));
    if (services_.collectResponses) {
        services_.collectResponses(std::move(bundle));
    }
}

void ResultWin::start()
{
    common::SoundManager::instance().playSE(SE_START, true);
    AbstractResult::start();
}

void ResultWin::setNextScreenParameter()
{
    // The base sets its parameter first; a newly opened area in the end reply then replaces it. In
    // the other order the base could overwrite the jump.
    AbstractResult::setNextScreenParameter();
    if (!endReply_) {
        return;
    }
    if (const auto urn = data::newAreaUrn(*endReply_)) {
        args_->nextScreenParameter = std::make_shared<screenparam::ScreenJumpParam>(*urn, PREV_SCREEN);
    }
}

// The check at the top makes a second call do nothing. The base is disposed first, and the store
// is then taken out of the member, removed from the sound manager if it was registered, and only
// then disposed, so the manager is not left holding a disposed store.
void ResultWin::dispose()
{
    if (disposed()) {
        return;
    }
    AbstractResult::dispose();
    if (const auto sounds = std::exchange(sounds_, nullptr)) {
        if (soundsRegistered_) {
            common::SoundManager::instance().removeAssets(*sounds);
        }
        sounds->dispose();
    }
}

} // namespace vesk::chainbattle
