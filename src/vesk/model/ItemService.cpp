/*
 * Looks up built-in items and carries out stamina recovery over the command channel. A recovery
 * request goes out with error replies enabled, and its reply passes through the same stages on
 * both paths: channel error, wrong type, then the status code. Accepted replies are written into
 * the current user status, announced on the server event dispatcher, and only then reported to the
 * handler. The user status is fetched anew for each reply, because the holder may have changed it
 * since the request.
 */
#include "vesk/model/ItemService.hpp"

#include "vesk/utils/AssetUtil.hpp"

#include "vesk/data/Messages.hpp"
#include "vesk/data/RegisterClass.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/EventDispatcher.hpp"

namespace vesk::model {
namespace {

constexpr std::uint32_t CATEGORY_JEWEL = 1;
constexpr std::uint32_t CATEGORY_RECOVERY = 7;

// Used only in error texts; a missing reply is spelled out as "null" so that the text can still be
// built.
std::string textOf(const std::shared_ptr<data::Message>& reply)
{
    return reply ? "[object " + std::string(reply->className()) + "]" : "null";
}

// Runs the handler with none, then raises the error.
[[noreturn]] void fail(const ItemService::Handler& handler, const std::string& message)
{
    // The handler goes first because nothing after the throw would run. If the handler itself
    // throws, its exception leaves here in place of this error.
    if (handler) {
        handler(std::nullopt);
    }
    throw engine::Error(message);
}

// An error reply of the channel (990101, 990201, 999001): the handler runs with none, then the
// channel raises its network-error event with the reply, as it does for a request that does not
// take error replies.
bool endOnErrorReply(ICommandChannel& channel, const std::shared_ptr<data::Message>& reply,
                     const ItemService::Handler& handler)
{
    // A null reply is not counted as an error reply. It goes on to the caller's dynamic_cast,
    // which gives null, and ends there as an unknown response.
    if (!reply || !data::isErrorResponse(reply->cmd())) {
        return false;
    }
    if (handler) {
        handler(std::nullopt);
    }
    channel.fireNetworkErrorEvent(reply);
    return true;
}

void tell(const ItemService::Handler& handler, const char* message)
{
    if (handler) {
        handler(std::string(message));
    }
}

} // namespace

ItemService::ItemService(ICommandChannel& channel, CurrentStatus currentStatus,
                         engine::EventDispatcher& serverEvent)
    : channel_(channel), currentStatus_(std::move(currentStatus)), serverEvent_(serverEvent)
{
    const auto add = [this](std::uint32_t id, const char* icon, const char* name, const char* description,
                            std::uint32_t category) {
        // Only these three ids are in the table. Gold (2) and friend points (3) have constants but
        // no entry, so find() gives null for them and getSmallIconFile() raises.
        table_[id] = std::make_shared<const ItemInfo>(id, icon, name, description, 1u, category);
    };
    add(ITEM_ID_JEWEL, "jewel", "ジュエル", "ジュエルの説明", CATEGORY_JEWEL);
    add(ITEM_ID_HEAL_50, "tea_01", "オリジナルティー", "オリジナルティーの説明", CATEGORY_RECOVERY);
    add(ITEM_ID_HEAL_100, "tea_all", "ロイヤルブレンド", "ロイヤルブレンドの説明", CATEGORY_RECOVERY);
}

std::shared_ptr<const ItemInfo> ItemService::find(std::uint32_t itemId) const
{
    const auto found = table_.find(itemId);
    return found == table_.end() ? nullptr : found->second;
}

std::string ItemService::getIconFile(const ItemInfo& item)
{
    // The folder depends on the category alone. The jewel, category 1 with icon "jewel", asks for
    // "common/image/item/jewel.rqz".
    const std::string folder =
        item.category == CATEGORY_COSTUME ? "common/image/clothes/thumbnail_cl/" : "common/image/item/";
    return utils::AssetUtil::resolveOutsideName(folder + item.iconFileName + ".rqz");
}

std::string ItemService::getSmallIconFile(std::uint32_t itemId) const
{
    const auto item = find(itemId);
    if (!item) {
        throw engine::Error("No small icon for item id: " + std::to_string(itemId));
    }
    return utils::AssetUtil::resolveOutsideName("common/image/item_S/" + item->smallIconFileName() + ".rqz");
}

bool ItemService::useHealingItem(std::uint32_t itemId, Handler handler)
{
    int sequence = -1;
    if (itemId == ITEM_ID_JEWEL) {
        data::CmdRecoveryInJewel request;
        // The count known here travels with the request. status() raises when there is no current
        // status, and then nothing has been sent.
        request.jewelAtRequest = static_cast<std::uint32_t>(status()->jewels);
        // The closing true asks for error replies too; without it the channel would keep them to
        // itself and the handler would not hear of the failure. The callback holds a plain this,
        // so the service has to outlive the pending request.
        sequence = channel_.sendCommand(
            request, data::CmdRecoveryInJewel::CMD,
            [this, handler](const auto& reply) { onJewelReply(reply, handler); }, true);
    } else {
        data::CmdRecoveryByItem request;
        request.itemId = itemId;
        sequence = channel_.sendCommand(
            request, data::CmdRecoveryByItem::CMD,
            [this, handler](const auto& reply) { onItemReply(reply, handler); }, true);
    }
    // The channel gives -1 for a request it did not send; 0 already counts as sent.
    return sequence >= 0;
}

void ItemService::onItemReply(const std::shared_ptr<data::Message>& reply, const Handler& handler)
{
    if (endOnErrorReply(channel_, reply, handler)) {
        return;
    }
    // The cast also gives null for a null reply, so a missing reply and one of the wrong type
    // share the branch below.
    const auto* resp = dynamic_cast<const data::CmdRecoveryByItemResp*>(reply.get());
    if (!resp) {
        channel_.fireNetworkErrorEvent();
        fail(handler, "CmdRecoveryByItem: Unknown response: " + textOf(reply));
    }
    const auto current = status();
    switch (resp->status) {
    case 0:
        current->stamina = UserStatus::wrap(resp->stamina);
        current->timeToRecover = resp->timeToRecover;
        announce();
        tell(handler, MSG_RECOVERED);
        return;
    // Nothing was recovered, yet the reply's stamina is still taken over. The recovery time keeps
    // its old value here, unlike in case 0.
    case 2:
        current->stamina = UserStatus::wrap(resp->stamina);
        announce();
        tell(handler, MSG_ALREADY_FULL);
        return;
    default:
        // Raised before anything is written, so an unknown status leaves the user status as it was
        // and announces nothing.
        fail(handler, "Unknown CmdRecoveryByItemResp status: " + std::to_string(resp->status));
    }
}

void ItemService::onJewelReply(const std::shared_ptr<data::Message>& reply, const Handler& handler)
{
    if (endOnErrorReply(channel_, reply, handler)) {
        return;
    }
    // Tested ahead of the expected type so that this reply gets an error text of its own; the next
    // check would report it as an unknown response.
    if (dynamic_cast<const data::CmdErrorStatusMismatch*>(reply.get())) {
        channel_.fireNetworkErrorEvent();
        fail(handler, "CmdErrorStatusMismatch");
    }
    const auto* resp = dynamic_cast<const data::CmdRecoveryInJewelResp*>(reply.get());
    if (!resp) {
        channel_.fireNetworkErrorEvent();
        fail(handler, "CmdRecoveryInJewel: Unknown response: " + textOf(reply));
    }
    const auto current = status();
    // Each case that reaches the end of the switch sets this, and the default leaves through
    // fail(), which does not return. A new case has to set it too, because tell() builds a string
    // from it.
    const char* message = nullptr;
    switch (resp->status) {
    case 0:
        current->timeToRecover = resp->timeToRecover;
        message = MSG_RECOVERED;
        break;
    case 1:
        message = MSG_JEWEL_SHORT;
        break;
    case 2:
        message = MSG_ALREADY_FULL_NO_JEWEL;
        break;
    default:
        fail(handler, "Unknown CmdRecoveryInJewel.status: " + std::to_string(resp->status));
    }
    // Shared by statuses 0, 1 and 2: even when the recovery was turned down, the reply's stamina
    // and jewel counts replace the local ones.
    current->stamina = UserStatus::wrap(resp->stamina);
    current->jewels = UserStatus::wrap(resp->jewel);
    // Announced before the handler runs, so listeners have been told of the new values by the time
    // the player's message appears.
    announce();
    tell(handler, message);
}

void ItemService::announce()
{
    serverEvent_.dispatchEventWith(USER_STATUS_UPDATED);
}

std::shared_ptr<UserStatus> ItemService::status() const
{
    // An empty function and one that returns null end in the same error. The shared pointer keeps
    // the status alive while a reply is being written into it.
    auto current = currentStatus_ ? currentStatus_() : nullptr;
    if (!current) {
        throw engine::Error("ItemService: no current user status");
    }
    return current;
}

} // namespace vesk::model
