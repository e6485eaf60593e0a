/*
 * Answers the marquee request from the loaded game data and records the end of the tutorials as a
 * setting kept under a key for each player.
 */
#include "devserver/game/ShellHandlers.hpp"

#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "vesk/data/Messages.hpp"

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

std::string tutorialKey(std::int64_t playerId)
{
    return "tutorials_done:" + std::to_string(playerId);
}

} // namespace

void registerShellHandlers(GameService& game, const GameData& data)
{
    // The handler keeps a reference, so the game data must outlive the service; the reply gets its
    // own copy of the entries.
    game.on<CmdGetMarqueeList>([&data](CommandContext&, const CmdGetMarqueeList&) -> Replies {
        auto resp = std::make_shared<CmdGetMarqueeListResp>();
        resp->marqueeListMap.emplace(data.marquee.begin(), data.marquee.end());
        return {resp};
    });
    game.on<CmdEndTutorial>([](CommandContext& ctx, const CmdEndTutorial&) -> Replies {
        ctx.store.setSetting(tutorialKey(ctx.player->id), "1");
        return {std::make_shared<CmdEndTutorialResp>()};
    });
}

} // namespace vesk::devserver
