/*
 * Requests the chapters over the command channel and turns the reply into row items. reload()
 * empties the list and sends the request; the guarded callback hands a matching reply to fill(),
 * which pairs each id with a picture name and replaces the list's data. MainStoryListItemRenderer
 * later reads the picture name and the new flag from those items.
 */
#include "vesk/adventure/display/MainStoryList.hpp"

#include "vesk/Constants.hpp"
#include "vesk/adventure/display/MainStoryListItemRenderer.hpp"
#include "vesk/common/display/list/CommonSelectList.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/StorySelectorItem.hpp"

#include "engine/app/ArgumentError.hpp"

namespace vesk::adventure {
namespace {

constexpr std::int32_t MAIN_CATEGORY = 1;
constexpr std::int32_t LAST_MAIN_CHAPTER = 13;
constexpr std::int32_t EPILOGUE_ID_START = 1000;

} // namespace

const std::map<std::int32_t, std::string>& MainStoryList::ID2TEXTURE_NAME_MAP()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const std::map<std::int32_t, std::string> names = [] {
        std::map<std::int32_t, std::string> table;
        // The bound is inclusive: ids 0 to 13 make 14 entries.
        for (std::int32_t id = 0; id <= LAST_MAIN_CHAPTER; ++id) {
            table[id] = "story_main_" + std::to_string(id);
        }
        for (const int charId : Constants::ALL_MAIN_CHAR_ID) {
            // The 0 is a fixed part of the name, not padding: a character id of 3 would give key
            // 1003 and story_main_ch03.
            table[EPILOGUE_ID_START + charId] = "story_main_ch0" + std::to_string(charId);
        }
        return table;
    }();
    return names;
}

MainStoryList::MainStoryList(vesk::model::ICommandChannel& channel) : channel_(channel)
{
    engine::ListLayout layout;
    layout.direction = engine::ListLayout::Direction::Vertical;
    layout.justify = true;
    common::CommonSelectList::applyMenuListSettings(*this, layout);
    setItemRendererFactory([] { return std::make_shared<MainStoryListItemRenderer>(); });
    setSize(WIDTH, HEIGHT);
    setY(Y);
}

void MainStoryList::reload()
{
    setDataProvider({});
    data::CmdGetStoryList request;
    request.category = MAIN_CATEGORY;
    (void)channel_.sendCommand(
        request, data::CmdGetStoryList::CMD, guard_.wrap([this](const std::shared_ptr<data::Message>& reply) {
            // A null reply or one of another type fails the cast and leaves the list as it is.
            if (const auto* list = dynamic_cast<const data::CmdGetStoryListResp*>(reply.get())) {
                fill(*list);
            }
        }));
}

void MainStoryList::dispose()
{
    // Ended before the base teardown, so no reply can call fill() on a list being disposed.
    guard_.end();
    engine::List::dispose();
}

void MainStoryList::fill(const data::CmdGetStoryListResp& reply)
{
    std::vector<std::any> items;
    // A reply without a list gives an empty provider, and null entries are skipped.
    if (reply.storyList) {
        const auto& names = ID2TEXTURE_NAME_MAP();
        for (const auto& entry : *reply.storyList) {
            if (!entry) {
                continue;
            }
            const auto name = names.find(entry->id);
            if (name == names.end()) {
                // Thrown before setDataProvider(), so one unknown id keeps the whole reply from
                // being shown.
                throw engine::ArgumentError("Unknown story id: " + std::to_string(entry->id));
            }
            items.emplace_back(
                std::make_shared<vesk::model::StorySelectorItem>(entry->id, name->second, entry->isNew));
        }
    }
    setDataProvider(std::move(items));
}

} // namespace vesk::adventure
