#include "devserver/game/ShellHandlers.hpp"

#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/ModelStore.hpp"
#include "vesk/data/Messages.hpp"

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

Replies refused(int requested, const char* reason)
{
    auto error = std::make_shared<CmdErrorOnServer>();
    error->requestedCommandNo = static_cast<Uint>(requested);
    error->reason = reason;
    return {error};
}

std::string tutorialKey(std::int64_t playerId)
{
    return "tutorials_done:" + std::to_string(playerId);
}

Replies startStory(CommandContext& ctx, ModelStore& store, const GameData& data, const CmdStartStory& req)
{
    const auto& player = *ctx.player;
    const ScenarioDef* scenario = req.id ? data.scenario(*req.id) : nullptr;
    if (scenario == nullptr) {
        return refused(CmdStartStory::CMD, "unknown scenario");
    }
    const auto stamina = staminaAt(player, ctx.nowMs);
    if (req.staminaAtRequest != stamina.current) {
        return {std::make_shared<CmdErrorStatusMismatch>()};
    }
    if (stamina.current < scenario->stamina) {
        return refused(CmdStartStory::CMD, "not enough stamina");
    }
    if (scenario->stamina > 0) {
        store.setJewelsAndStamina(player.id, player.jewels, stamina.current - scenario->stamina, ctx.nowMs);
    }
    auto resp = std::make_shared<CmdStartStoryResp>();
    resp->sceneList.emplace();
    resp->keyList.emplace();
    const auto read = store.reads(player.id);
    for (const auto& other : data.scenarios) {
        if (other.category == scenario->category && other.storyId == scenario->storyId &&
            read.contains(other.id)) {
            auto scene = std::make_shared<CmddStorySceneStatus>();
            scene->scenarioId = other.id;
            scene->sceneId = other.id;
            resp->sceneList->push_back(scene);
        }
    }
    if (scenario->keyItemId != 0) {
        auto key = std::make_shared<CmddStoryCharacterKey>();
        key->keyItemId = static_cast<Int>(scenario->keyItemId);
        key->keyItemName = scenario->keyItemName;
        key->characterId = static_cast<Int>(scenario->storyId);
        key->num = static_cast<Int>(store.itemCount(player.id, scenario->keyItemId));
        resp->keyList->push_back(key);
    }
    return {resp};
}

} // namespace

void registerShellHandlers(GameService& game, ModelStore& store, const GameData& data)
{
    game.on<CmdGetMarqueeList>([&data](CommandContext&, const CmdGetMarqueeList&) -> Replies {
        auto resp = std::make_shared<CmdGetMarqueeListResp>();
        resp->marqueeListMap.emplace(data.marquee.begin(), data.marquee.end());
        return {resp};
    });
    game.on<CmdStartStory>([&store, &data](CommandContext& ctx, const CmdStartStory& req) {
        return startStory(ctx, store, data, req);
    });
    game.on<CmdEndTutorial>([](CommandContext& ctx, const CmdEndTutorial&) -> Replies {
        ctx.store.setSetting(tutorialKey(ctx.player->id), "1");
        return {std::make_shared<CmdEndTutorialResp>()};
    });
}

} // namespace vesk::devserver
