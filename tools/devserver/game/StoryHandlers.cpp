/*
 * Answers the story commands by combining the scenario definitions of the game data with what the
 * stores hold for one player. The list commands only read: they take a snapshot of her unlocks and
 * reads and filter the definitions through it. Starting a story judges the request first and then
 * writes its cost and the current run. Ending a story or unlocking a choice requires that recorded
 * run to match the script the request names, so a start has to come first.
 */
#include "devserver/game/StoryHandlers.hpp"

#include "devserver/Log.hpp"
#include "devserver/game/Faults.hpp"
#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/ModelStore.hpp"
#include "devserver/game/StoryStore.hpp"
#include "vesk/data/Messages.hpp"

#include <algorithm>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

constexpr Int CATEGORY_MAIN = 1;
constexpr Int CATEGORY_SPECIAL = 2;
constexpr Int CATEGORY_COSTUME = 3;
constexpr Int CATEGORY_CARD = 4;
constexpr std::int64_t LAST_CHARACTER = 6;

// Holds references only, so copying it into a handler is cheap but copies no store.
struct Stores {
    ModelStore& model;
    StoryStore& stories;
    const GameData& data;
};

// What one player has of the stories, read once per request.
struct Shelf {
    std::set<std::string> unlocked;
    std::set<std::string> read;

    [[nodiscard]] bool isOpen(const ScenarioDef& def) const
    {
        // A scenario that is not locked needs no unlock row; the set matters only for locked ones.
        return !def.locked || unlocked.contains(def.id);
    }
    // A locked scenario is never new, so a mark cannot hint at something she is unable to open.
    [[nodiscard]] bool isNew(const ScenarioDef& def) const { return isOpen(def) && !read.contains(def.id); }
};

// Two store reads, so a handler takes one shelf and passes it on instead of asking again for each
// scenario.
Shelf shelfOf(const Stores& s, std::int64_t playerId)
{
    return {s.stories.unlocks(playerId), s.model.reads(playerId)};
}

// The request's text is left out: the line names the player and the command only.
Replies refuse(const CommandContext& ctx, int cmd)
{
    // Callers refuse before anything has been written. The refusal travels as an ordinary reply
    // that carries the command number it answers.
    logLine("refused command " + std::to_string(cmd) + " of player " + std::to_string(ctx.player->id));
    auto error = std::make_shared<CmdErrorOnServer>();
    error->requestedCommandNo = static_cast<Uint>(cmd);
    error->reason = "refused";
    return {error};
}

bool isCategory(Int category)
{
    return category >= CATEGORY_MAIN && category <= CATEGORY_CARD;
}

// Main chapters go by any id; the other categories by the characters 0 to 6.
bool isStoryOf(Int category, std::int64_t storyId)
{
    // Story 7 is valid as a main chapter but not in the other categories, which stop at 6; a
    // negative id is valid nowhere.
    return storyId >= 0 && (category == CATEGORY_MAIN || storyId <= LAST_CHARACTER);
}

bool isOpenIn(const Shelf& shelf, const ScenarioDef& def, Int category)
{
    // The id is tested on the definition as well, so a costume scenario filed under story 7
    // appears in no list and raises no new mark.
    return def.category == category && isStoryOf(category, def.storyId) && shelf.isOpen(def);
}

Replies categoryList(const CommandContext& ctx, const Stores& s)
{
    const auto shelf = shelfOf(s, ctx.player->id);
    // Uses the same filter as the lists, so a category is marked new only when its list holds
    // something new.
    const auto newIn = [&](Int category) {
        return std::any_of(s.data.scenarios.begin(), s.data.scenarios.end(), [&](const ScenarioDef& def) {
            return isOpenIn(shelf, def, category) && shelf.isNew(def);
        });
    };
    auto resp = std::make_shared<CmdGetStoryCategoryListResp>();
    resp->mainIsNew = newIn(CATEGORY_MAIN);
    resp->specialIsNew = newIn(CATEGORY_SPECIAL);
    resp->costumeIsNew = newIn(CATEGORY_COSTUME);
    resp->cardIsNew = newIn(CATEGORY_CARD);
    return {resp};
}

// The chapters or characters holding her open scenarios, in the game data's order.
Replies storyList(const CommandContext& ctx, const Stores& s, const CmdGetStoryList& req)
{
    if (!isCategory(req.category)) {
        return refuse(ctx, CmdGetStoryList::CMD);
    }
    const auto shelf = shelfOf(s, ctx.player->id);
    auto resp = std::make_shared<CmdGetStoryListResp>();
    resp->storyList.emplace();
    auto& list = *resp->storyList;
    // Several scenarios can share a story id. Ids 3, 1, 3 give two entries, 3 and then 1, and
    // entry 3 is new when either of its scenarios is.
    for (const auto& def : s.data.scenarios) {
        if (!isOpenIn(shelf, def, req.category)) {
            continue;
        }
        const auto id = static_cast<Int>(def.storyId);
        auto found =
            std::find_if(list.begin(), list.end(), [id](const auto& entry) { return entry->id == id; });
        if (found == list.end()) {
            auto entry = std::make_shared<CmddStorySelector>();
            entry->id = id;
            // insert returns the position of the added entry, so the line below works alike for a
            // found and a fresh one.
            found = list.insert(list.end(), entry);
        }
        (*found)->isNew = (*found)->isNew || shelf.isNew(def);
    }
    return {resp};
}

Replies scenarioList(const CommandContext& ctx, const Stores& s, const CmdGetStoryScenarioList& req)
{
    // A request outside the valid ranges is refused, while a valid story with nothing open gets an
    // empty list.
    if (!isCategory(req.category) || !isStoryOf(req.category, req.storyId)) {
        return refuse(ctx, CmdGetStoryScenarioList::CMD);
    }
    const auto shelf = shelfOf(s, ctx.player->id);
    auto resp = std::make_shared<CmdGetStoryScenarioListResp>();
    resp->storyScenarioList.emplace();
    for (const auto& def : s.data.scenarios) {
        if (def.storyId != req.storyId || !isOpenIn(shelf, def, req.category)) {
            continue;
        }
        auto row = std::make_shared<CmddStoryScenarioSelector>();
        row->id = def.id;
        row->title = def.title;
        row->stamina = static_cast<Int>(def.stamina);
        row->keyItemId = static_cast<Int>(def.keyItemId);
        row->numKeys = static_cast<Int>(def.numKeys);
        row->keyItemName = def.keyItemName;
        row->isNew = shelf.isNew(def);
        resp->storyScenarioList->push_back(row);
    }
    return {resp};
}

// Stale stamina is kept apart from a refusal because it gets a different reply, the status
// mismatch.
enum class StartVerdict { Go, Refused, StaleStamina };

StartVerdict judgeStart(const CommandContext& ctx, const Stores& s, const ScenarioDef* def,
                        const CmdStartStory& req)
{
    const auto& player = *ctx.player;
    // Tested first because the checks below read the definition. An unknown id and a locked
    // scenario are treated alike.
    if (def == nullptr || !shelfOf(s, player.id).isOpen(*def)) {
        return StartVerdict::Refused;
    }
    const auto stamina = staminaAt(player, ctx.nowMs).current;
    // The client must have seen the same stamina as the server computes for this moment. If it
    // sent 20 and the server has 19, the answer is StaleStamina, even when 19 would cover the
    // cost.
    if (req.staminaAtRequest != stamina) {
        return StartVerdict::StaleStamina;
    }
    // A scenario with no key count skips the stock lookup. Holding exactly the needed keys, or
    // exactly the needed stamina, is enough.
    const bool keysHeld = def->numKeys <= 0 || s.model.itemCount(player.id, def->keyItemId) >= def->numKeys;
    return stamina >= def->stamina && keysHeld ? StartVerdict::Go : StartVerdict::Refused;
}

Replies startStory(const CommandContext& ctx, const Stores& s, const CmdStartStory& req)
{
    // A missing id and an id the game data does not know both become null, which judgeStart
    // refuses; past the switch the definition is never null.
    const ScenarioDef* def = req.id ? s.data.scenario(*req.id) : nullptr;
    switch (judgeStart(ctx, s, def, req)) {
    case StartVerdict::Refused:
        return refuse(ctx, CmdStartStory::CMD);
    case StartVerdict::StaleStamina:
        return {std::make_shared<CmdErrorStatusMismatch>()};
    case StartVerdict::Go:
        break;
    }
    const auto& player = *ctx.player;
    // A negative cost counts as free, so it cannot raise her stamina.
    const auto cost = std::max<std::int64_t>(def->stamina, 0);
    // The value is the stamina left, not the amount to subtract: 20 with a cost of 5 passes 15. It
    // is computed at the same time as in judgeStart, so the result cannot fall below zero. A free
    // story passes none, which leaves both her stamina and its timestamp alone.
    s.stories.startRun({player.id, def->id,
                        cost > 0 ? std::optional(staminaAt(player, ctx.nowMs).current - cost) : std::nullopt,
                        ctx.nowMs, def->keyItemId, def->numKeys});
    auto resp = std::make_shared<CmdStartStoryResp>();
    resp->sceneList.emplace();
    // Scenes read in earlier runs, not in this one; the list is empty for a story whose scenes she
    // has not read.
    for (const auto& sceneId : s.stories.readScenes(player.id, def->id)) {
        auto scene = std::make_shared<CmddStorySceneStatus>();
        scene->scenarioId = def->id;
        scene->sceneId = sceneId;
        resp->sceneList->push_back(scene);
    }
    resp->keyList.emplace();
    // These are the keys for choices inside the story. They are only listed here and are spent by
    // unlockSelection, unlike the start keys already taken above.
    for (const auto& keyDef : def->keys) {
        auto key = std::make_shared<CmddStoryCharacterKey>();
        key->characterId = static_cast<Int>(keyDef.characterId);
        key->keyItemId = static_cast<Int>(keyDef.keyItemId);
        key->num = static_cast<Int>(keyDef.num);
        key->keyItemName = keyDef.keyItemName;
        resp->keyList->push_back(key);
    }
    return {resp};
}

// The scenarios the end of `def` opens that she lacks, each once.
std::vector<const ScenarioDef*> openedBy(const Stores& s, const Shelf& shelf, const ScenarioDef& def)
{
    std::vector<const ScenarioDef*> opened;
    for (const auto& id : def.unlocks) {
        const auto* next = s.data.scenario(id);
        // Skips ids the game data does not know, scenarios open to her already, including those
        // that were never locked, and repeats within the list.
        if (next != nullptr && !shelf.isOpen(*next) &&
            std::find(opened.begin(), opened.end(), next) == opened.end()) {
            opened.push_back(next);
        }
    }
    return opened;
}

Replies endStory(const CommandContext& ctx, const Stores& s, const CmdEndStory& req)
{
    const auto& player = *ctx.player;
    const auto run = s.stories.currentRun(player.id);
    // Without a run, or with a script other than the running one, there is no definition and the
    // end is refused. A repeated end is refused too, since endRun deletes the run.
    const ScenarioDef* def = run && req.scriptId == *run ? s.data.scenario(*run) : nullptr;
    if (def == nullptr) {
        return refuse(ctx, CmdEndStory::CMD);
    }
    // Must come before endRun: once the unlocks are stored, these scenarios would count as open
    // and the reply would announce none of them.
    const auto opened = openedBy(s, shelfOf(s, player.id), *def);
    std::vector<std::string> ids;
    auto resp = std::make_shared<CmdEndStoryResp>();
    resp->stories.emplace();
    for (const auto* next : opened) {
        ids.push_back(next->id);
        auto story = std::make_shared<CmddHomeStoryPopup>();
        story->storyName = next->title;
        story->category = static_cast<Int>(next->category);
        resp->stories->push_back(story);
    }
    // Stores the same scenarios as the reply lists, so what she is told and what is opened agree.
    s.stories.endRun(player.id, *def, ids);
    return {resp};
}

// The key that opens her locked choice: her current run is the story she names, and its game data
// keeps a key for that character and key item that her stock covers. None for a forged claim.
const StoryKeyDef* judgeUnlock(const CommandContext& ctx, const Stores& s, const CmdUnlockStorySelection& req)
{
    const auto run = s.stories.currentRun(ctx.player->id);
    const ScenarioDef* def = run && req.scriptId == *run ? s.data.scenario(*run) : nullptr;
    if (def == nullptr) {
        return nullptr;
    }
    // Both ids must match one entry of the running scenario; the count to pay comes from that
    // entry, not from the request.
    const auto key = std::find_if(def->keys.begin(), def->keys.end(), [&](const StoryKeyDef& k) {
        return k.characterId == req.characterId && k.keyItemId == req.keyItemId;
    });
    if (key == def->keys.end() || s.model.itemCount(ctx.player->id, key->keyItemId) < key->num) {
        return nullptr;
    }
    // Points into the definition's own key list, so it is valid only as long as the definition is.
    return &*key;
}

// The admin's reply status stands for the reply, which has no status of its own: 0 answers it
// and any other status refuses, both changing nothing.
Replies unlockSelection(GameService& game, CommandContext& ctx, const Stores& s,
                        const CmdUnlockStorySelection& req)
{
    std::optional<Uint> forced;
    // Taken before any judging, so a forced status applies even to a request that would be
    // refused, and no keys are spent.
    game.withFaults([&](Faults& f) { forced = takeReplyStatus(f, CmdUnlockStorySelection::CMD); });
    if (forced) {
        return *forced == 0 ? Replies{std::make_shared<CmdUnlockStorySelectionResp>()}
                            : refuse(ctx, CmdUnlockStorySelection::CMD);
    }
    const auto* key = judgeUnlock(ctx, s, req);
    // judgeUnlock only looked at the stock. spendKeys checks it again in its transaction, so keys
    // used up in between lead to a refusal instead of a negative count.
    if (key == nullptr || !s.stories.spendKeys(ctx.player->id, key->keyItemId, key->num)) {
        return refuse(ctx, CmdUnlockStorySelection::CMD);
    }
    return {std::make_shared<CmdUnlockStorySelectionResp>()};
}

} // namespace

void registerStoryHandlers(GameService& game, ModelStore& model, StoryStore& stories, const GameData& data)
{
    // Each handler copies this set of references, so both stores and the game data must outlive
    // the service's handlers.
    const Stores s{model, stories, data};
    game.on<CmdGetStoryCategoryList>(
        [s](CommandContext& ctx, const CmdGetStoryCategoryList&) { return categoryList(ctx, s); });
    game.on<CmdGetStoryList>(
        [s](CommandContext& ctx, const CmdGetStoryList& req) { return storyList(ctx, s, req); });
    game.on<CmdGetStoryScenarioList>(
        [s](CommandContext& ctx, const CmdGetStoryScenarioList& req) { return scenarioList(ctx, s, req); });
    game.on<CmdStartStory>(
        [s](CommandContext& ctx, const CmdStartStory& req) { return startStory(ctx, s, req); });
    game.on<CmdEndStory>([s](CommandContext& ctx, const CmdEndStory& req) { return endStory(ctx, s, req); });
    game.on<CmdUnlockStorySelection>([&game, s](CommandContext& ctx, const CmdUnlockStorySelection& req) {
        return unlockSelection(game, ctx, s, req);
    });
}

} // namespace vesk::devserver
