#pragma once
// The built-in table of the jewel and the two stamina items, the files of item icons, and the
// stamina recovery by item or by jewels.

#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/ItemInfo.hpp"
#include "vesk/model/data/UserStatus.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class EventDispatcher;
} // namespace vesk::engine

namespace vesk::model {

class ItemService {
public:
    static constexpr std::uint32_t ITEM_ID_JEWEL = 1;
    static constexpr std::uint32_t ITEM_ID_GOLD = 2;
    static constexpr std::uint32_t ITEM_ID_FRIEND_PT = 3;
    static constexpr std::uint32_t ITEM_ID_HEAL_50 = 32;
    static constexpr std::uint32_t ITEM_ID_HEAL_100 = 33;
    static constexpr std::uint32_t CATEGORY_COSTUME = 11;
    static constexpr const char* USER_STATUS_UPDATED = "USER_STATUS_UPDATED";

    static constexpr const char* MSG_RECOVERED = "行動力を回復しました。";
    static constexpr const char* MSG_ALREADY_FULL = "行動力はすでに回復しています。";
    static constexpr const char* MSG_JEWEL_SHORT = "ジュエル不足です。";
    static constexpr const char* MSG_ALREADY_FULL_NO_JEWEL =
        "行動力はすでに回復済みのため、\nジュエル消費は行われませんでした。";

    // The holder of the hub's current status, read when a reply arrives.
    using CurrentStatus = std::function<std::shared_ptr<UserStatus>()>;
    // A message for the player, or none; called at most once per request.
    using Handler = std::function<void(const std::optional<std::string>& message)>;

    // `serverEvent` announces "USER_STATUS_UPDATED". All three must outlive the service.
    ItemService(ICommandChannel& channel, CurrentStatus currentStatus, engine::EventDispatcher& serverEvent);

    // The built-in entry, or null.
    [[nodiscard]] std::shared_ptr<const ItemInfo> find(std::uint32_t itemId) const;
    // Costumes under "common/image/clothes/thumbnail_cl/", every other category under
    // "common/image/item/"; a refused icon name gives the file that never exists.
    [[nodiscard]] static std::string getIconFile(const ItemInfo& item);
    // "common/image/item_S/" + the built-in entry's small icon; raises for other ids.
    [[nodiscard]] std::string getSmallIconFile(std::uint32_t itemId) const;

    // Id 1 recovers with jewels, any other id with that item. False when the request was not
    // sent (and the handler is never called). In every failure path the handler runs, with none,
    // before the error is raised; for an error reply of the channel, that error is the channel's
    // network-error event with the reply.
    bool useHealingItem(std::uint32_t itemId, Handler handler);

private:
    void onItemReply(const std::shared_ptr<data::Message>& reply, const Handler& handler);
    void onJewelReply(const std::shared_ptr<data::Message>& reply, const Handler& handler);
    void announce();
    [[nodiscard]] std::shared_ptr<UserStatus> status() const;

    ICommandChannel& channel_;
    CurrentStatus currentStatus_;
    engine::EventDispatcher& serverEvent_;
    std::map<std::uint32_t, std::shared_ptr<const ItemInfo>> table_;
};

} // namespace vesk::model
