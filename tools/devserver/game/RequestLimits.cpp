/*
 * Counts the lists of a decoded request against a fixed table of caps and words the reason when
 * one is too long. Each table row pairs a command number with a function that counts one list of
 * that request class. overListCap compares the command before it calls that function, because the
 * function casts the message without checking its class.
 */
#include "devserver/game/RequestLimits.hpp"

#include "vesk/data/Messages.hpp"

#include <algorithm>

namespace vesk::devserver {
namespace {

using namespace vesk::data;

template <class Request, auto member>
std::size_t entriesOf(const Message& message)
{
    // Valid only for a message that really is a Request; the matching command number vouches for
    // that.
    const auto& list = static_cast<const Request&>(message).*member;
    return list ? list->size() : 0;
}

// The longest inner list among the records of an outer one.
template <class Request, auto outer, auto inner>
std::size_t longestInnerOf(const Message& message)
{
    const auto& records = static_cast<const Request&>(message).*outer;
    if (!records) {
        return 0;
    }
    std::size_t longest = 0;
    for (const auto& record : *records) {
        // Null records and absent inner lists are passed over. Inner lengths of 2, 17 and 5 give
        // 17, not their sum, so a cap of 16 is exceeded.
        if (record && (*record).*inner) {
            longest = std::max(longest, ((*record).*inner)->size());
        }
    }
    return longest;
}

template <class Request, auto member>
ListCap capOf(std::string_view list, std::size_t most)
{
    return {Request::CMD, Request::NAME, list, most, &entriesOf<Request, member>};
}

template <class Request, auto outer, auto inner>
ListCap innerCapOf(std::string_view list, std::size_t most)
{
    return {Request::CMD, Request::NAME, list, most, &longestInnerOf<Request, outer, inner>};
}

} // namespace

const std::vector<ListCap>& listCaps()
{
    // Built once, on the first call. A request class may have several rows, as CmdEndQuest does.
    static const std::vector<ListCap> caps{
        capOf<CmdGetSpecifiedItems, &CmdGetSpecifiedItems::itemIds>("itemIds", 64),
        capOf<CmdStartQuest, &CmdStartQuest::supportItemIdList>("supportItemIdList", 64),
        capOf<CmdEndQuest, &CmdEndQuest::enemyMap>("enemyMap", 1024),
        capOf<CmdEndQuest, &CmdEndQuest::chainMap>("chainMap", 64),
        capOf<CmdEndQuest, &CmdEndQuest::comboMap>("comboMap", 64),
        capOf<CmdGetBanner, &CmdGetBanner::positions>("positions", 64),
        capOf<CmdGetReceiveBoxItem, &CmdGetReceiveBoxItem::receiveBoxIdList>("receiveBoxIdList", 1024),
        capOf<CmdSetDeviceToken, &CmdSetDeviceToken::deviceToken>("deviceToken", 1024),
        capOf<CmdWearCostume, &CmdWearCostume::characterList>("characterList", 64),
        innerCapOf<CmdWearCostume, &CmdWearCostume::characterList, &CmddCharacterToWear::costumeList>(
            "characterList[].costumeList", 16),
    };
    return caps;
}

std::size_t mostEntries(std::string_view list)
{
    // The first row of that name wins whatever its request, so list names have to stay unique
    // across the table.
    for (const auto& cap : listCaps()) {
        if (cap.list == list) {
            return cap.most;
        }
    }
    return 0;
}

std::optional<std::string> overListCap(const Message& request)
{
    for (const auto& cap : listCaps()) {
        if (cap.cmd != request.cmd()) {
            continue;
        }
        // A list exactly at its cap passes: 64 itemIds are accepted, 65 are not. The first list
        // over its cap, in table order, gives the reason.
        const auto entries = cap.entries(request);
        if (entries > cap.most) {
            return std::string(cap.list) + " holds " + std::to_string(entries) + " entries, more than " +
                   std::to_string(cap.most);
        }
    }
    return std::nullopt;
}

} // namespace vesk::devserver
