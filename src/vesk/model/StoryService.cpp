/*
 * Serves the story gallery: chapter entries with their art, scenario lists from the server, and
 * scenario file locations. Chapter records are matched against a built-in table, and all epilogues
 * are folded into a single entry. Both scenario queries share one command and differ only in the
 * category and id they send. Their handler runs only for a reply of the expected type.
 */
#include "vesk/model/StoryService.hpp"

#include "vesk/utils/AssetUtil.hpp"

#include "vesk/data/Messages.hpp"

#include "engine/app/ArgumentError.hpp"

#include "native/common/ConfinedPath.hpp"

#include <algorithm>
#include <array>

namespace vesk::model {
namespace {

// One row ties a chapter id to the cell map and the texture of its list button.
struct ChapterArt {
    std::int32_t id;
    const char* cellMap;
    const char* texture;
};

// Searched by id, so the row order does not affect the result. A new chapter needs a row here
// before the server lists it, or convert2StoryListItems() raises.
constexpr std::array<ChapterArt, 15> CHAPTERS{{
    {1000, "library1", "l_ep_btn"},
    {13, "library1", "l_13_btn"},
    {12, "library1", "l_12_btn"},
    {11, "library4", "l_11_btn"},
    {10, "library4", "l_10_btn"},
    {9, "library4", "l_9_btn"},
    {8, "library4", "l_8_btn"},
    {7, "library4", "l_7_btn"},
    {6, "library4", "l_6_btn"},
    {5, "library4", "l_5_btn"},
    {4, "library5", "l_4_btn"},
    {3, "library5", "l_3_btn"},
    {2, "library5", "l_2_btn"},
    {1, "library5", "l_1_btn"},
    {0, "library5", "l_0_btn"},
}};

std::shared_ptr<Story> storyOf(std::int32_t id, bool isNew)
{
    // The table entry is const and never marked new, so a fresh Story is made from its art with
    // the record's own flag.
    const auto base = StoryService::builtInStory(id);
    if (!base) {
        throw engine::ArgumentError("Unknown story id: " + std::to_string(id));
    }
    return std::make_shared<Story>(id, base->listItemCellMapName, base->listItemTexture, isNew);
}

} // namespace

std::string StoryService::category2name(std::int32_t enumValue)
{
    switch (enumValue) {
    case 1:
        return "本編";
    case 2:
        return "スペシャル";
    case 3:
        return "衣装";
    case 4:
        return "カード";
    default:
        return "(不明)";
    }
}

std::shared_ptr<const Story> StoryService::builtInStory(std::int32_t id)
{
    for (const auto& art : CHAPTERS) {
        if (art.id == id) {
            return std::make_shared<const Story>(art.id, art.cellMap, art.texture, false);
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<Story>> StoryService::convert2StoryListItems(const ChapterRecords& src)
{
    std::vector<std::shared_ptr<Story>> stories;
    if (!src) {
        return stories;
    }
    bool hasEpilogue = false;
    bool epilogueIsNew = false;
    for (const auto& record : *src) {
        if (!record) {
            continue;
        }
        // Epilogues are only noted here and not looked up, so ids such as 1003 need no row of
        // their own. The single entry counts as new if at least one of them is new.
        if (record->id >= EPILOGUE_STORY_ID_START) {
            hasEpilogue = true;
            epilogueIsNew = epilogueIsNew || record->isNew;
        } else {
            // An id below 1000 without a row, such as 14, raises here and the whole list is lost,
            // not just that entry.
            stories.push_back(storyOf(record->id, record->isNew));
        }
    }
    // Chapters with equal ids are all kept, in the order of their records.
    std::stable_sort(stories.begin(), stories.end(),
                     [](const auto& a, const auto& b) { return a->id > b->id; });
    if (hasEpilogue) {
        // Inserted after the sort, at the front. Records 3, 1006 (new) and 12 give 1000 (new), 12,
        // 3.
        stories.insert(stories.begin(), storyOf(EPILOGUE_STORY_ID_START, epilogueIsNew));
    }
    return stories;
}

void StoryService::getMainScenarios(std::int32_t storyId, Handler handler)
{
    query(CATEGORY_MAIN, storyId, std::move(handler));
}

void StoryService::getCharacterScenarios(std::int32_t category, std::int32_t charId, Handler handler)
{
    query(category, charId, std::move(handler));
}

void StoryService::query(std::int32_t category, std::int32_t storyId, Handler handler)
{
    data::CmdGetStoryScenarioList request;
    request.category = category;
    request.storyId = storyId;
    (void)channel_.sendCommand(
        request, data::CmdGetStoryScenarioList::CMD,
        [handler = std::move(handler)](const std::shared_ptr<data::Message>& reply) {
            const auto* resp = dynamic_cast<const data::CmdGetStoryScenarioListResp*>(reply.get());
            // A null reply or one of another type ends here without calling the handler, so a
            // caller must not count on being called back.
            if (!resp || !handler) {
                return;
            }
            ScenarioList scenarios;
            // A missing list is passed on as an empty one, so the handler can tell an empty result
            // from no answer.
            if (resp->storyScenarioList) {
                for (const auto& record : *resp->storyScenarioList) {
                    if (record) {
                        scenarios.push_back(ScenarioSelectorItem::fromCmddStoryScenarioSelector(*record));
                    }
                }
            }
            handler(scenarios);
        });
}

std::string StoryService::getScenarioFileUrl(const std::string& scenarioId)
{
    // Tested on the bare id, before the folder and suffix are joined to it, and raised as an error
    // so that the caller gets no path at all for a refused id.
    if (!native::ConfinedPath::isSafeName(scenarioId)) {
        throw engine::ArgumentError("Refused scenario id: " + scenarioId);
    }
    return utils::AssetUtil::resolveOutsideName("adv/scenario/" + scenarioId + ".xml");
}

} // namespace vesk::model
