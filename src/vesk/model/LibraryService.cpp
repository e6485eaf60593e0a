/*
 * Turns three kinds of gallery request into one still-list command and converts the reply's
 * records into still items. The story id sent and the one stamped on the items are separate
 * arguments, because they differ for costumes.
 */
#include "vesk/model/LibraryService.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

void LibraryService::getStoryStills(std::int32_t storyId, Handler handler)
{
    query(storyId, CATEGORY_MAIN, storyId, std::move(handler));
}

void LibraryService::getCharStills(const CharSelectorItem& item, Handler handler)
{
    query(item.charId, item.categoryId, item.charId, std::move(handler));
}

void LibraryService::getClothesStills(Handler handler)
{
    // Costumes belong to no story: the request carries 0, while the resulting items carry -1.
    query(0, CATEGORY_COSTUME, COSTUME_STORY_ID, std::move(handler));
}

void LibraryService::query(std::int32_t sentStoryId, std::int32_t category, std::int32_t itemStoryId,
                           Handler handler)
{
    data::CmdGetStillList request;
    request.storyId = sentStoryId;
    request.category = category;
    (void)channel_.sendCommand(
        request, data::CmdGetStillList::CMD,
        [category, itemStoryId, handler = std::move(handler)](const std::shared_ptr<data::Message>& reply) {
            const auto* resp = dynamic_cast<const data::CmdGetStillListResp*>(reply.get());
            if (!resp || !handler) {
                return;
            }
            StillList stills;
            // A reply without a list still reaches the handler, with an empty one.
            if (resp->stillList) {
                stills.reserve(resp->stillList->size());
                for (const auto& record : *resp->stillList) {
                    if (record) {
                        stills.push_back(StillItem::fromCmddStillSelector(category, itemStoryId, *record));
                    }
                }
            }
            // The count is passed on as the reply gives it. Null records are skipped above, so it
            // need not equal the size of the list.
            handler(stills, resp->num);
        });
}

} // namespace vesk::model
