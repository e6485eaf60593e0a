/*
 * Opens the home screen and, until the first data has arrived, loads it through WsClient before
 * asking for the marquee. One bundle awaits both requests; its success fills ServerEvent and the
 * outer frame, sets Vesk::isInitialDataLoaded and then requests the marquee. A failure leaves that
 * flag unset, so the next opening fetches again.
 */
#include "vesk/placeholder/HomePlaceholder.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/CommandResponseBundle.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/net/WsClient.hpp"

namespace vesk::placeholder {
namespace {

std::vector<PlaceholderScreen::Leave> homeLeaves()
{
    std::vector<PlaceholderScreen::Leave> leaves;
    for (const char* event : {"library", "characterList", "profile", "itemBox", "miscMenu", "tutorialMenu",
                              "friendMenu", "rule", "migration", "missionBingo", "story", "shop", "gacha"}) {
        // The empty preparation means leave() only dispatches the event and the slot is left
        // alone.
        leaves.push_back({event, {}});
    }
    return leaves;
}

// Null both when no reply has this number and when the reply is of another type, so the receivers
// above can be handed null.
template <class T>
std::shared_ptr<T> replyOf(const net::CommandResponseBundle::Results& results, int number)
{
    const auto found = results.find(number);
    return found == results.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
}

} // namespace

HomePlaceholder::HomePlaceholder() : PlaceholderScreen({"home", Slot::Ignore, homeLeaves(), {}}) {}

void HomePlaceholder::enqueueAssets(utils::IAssetManager&) {}

void HomePlaceholder::enqueueSspjs(sspjplayer::SspjLoaderManager&) {}

void HomePlaceholder::opened()
{
    if (Vesk::isInitialDataLoaded) {
        common::OuterFrameBase::requestMarquee(this, MARQUEE_NORMAL);
        return;
    }
    fetchInitialData();
}

void HomePlaceholder::fetchInitialData()
{
    net::WsClient& client = Vesk::wsClient();
    const int info = client.sendCommand(data::CmdGetPlayerInfo{}, data::CmdGetPlayerInfo::CMD);
    const int marquee = client.sendCommand(data::CmdGetMarqueeList{}, data::CmdGetMarqueeList::CMD);
    // The bundle is built from the sequence numbers of the two sends, while its results are looked
    // up by command number.
    auto bundle = std::make_shared<net::CommandResponseBundle>(std::vector<int>{info, marquee});
    // The screen alone owns self_, so the lock fails once the screen is destroyed; disposed()
    // covers a screen that has ended but is still held elsewhere.
    const std::weak_ptr<HomePlaceholder*> self = self_;
    bundle->success([self](const net::CommandResponseBundle::Results& results) {
        const auto screen = self.lock();
        if (!screen || (*screen)->disposed()) {
            return;
        }
        Vesk::serverEvent().onCmdGetPlayerInfoResp(
            replyOf<data::CmdGetPlayerInfoResp>(results, data::CmdGetPlayerInfoResp::CMD));
        if (const auto frame = common::OuterFrameBase::findInstance(*screen)) {
            frame->initMarqueeListMap(
                replyOf<data::CmdGetMarqueeListResp>(results, data::CmdGetMarqueeListResp::CMD));
        }
        Vesk::isInitialDataLoaded = true;
        common::OuterFrameBase::requestMarquee(*screen, MARQUEE_NORMAL);
    });
    // Captures no screen, so the error is raised on the client even when the screen has gone.
    bundle->failure(
        [](const net::CommandResponseBundle::Results&) { Vesk::wsClient().fireNetworkErrorEvent(); });
    client.collectResponses(std::move(bundle));
}

} // namespace vesk::placeholder
