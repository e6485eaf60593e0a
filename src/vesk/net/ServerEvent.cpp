/*
 * Writes server replies into the hub before dispatching the update event, so a listener that reads
 * the hub sees the new values. A player-information reply without a status record still announces
 * the new profile.
 */
#include "vesk/net/ServerEvent.hpp"

namespace vesk::net {

void ServerEvent::onCmdGetPlayerInfoResp(const std::shared_ptr<const data::CmdGetPlayerInfoResp>& res)
{
    if (!res) {
        return;
    }
    hub_.replaceProfile(*res);
    if (res->userStatus) {
        hub_.replaceStatus(*res->userStatus);
    }
    fireProfileUpdate();
}

void ServerEvent::onCmdGetUserStatusResp(const std::shared_ptr<const data::CmdGetUserStatusResp>& res)
{
    if (!res || !res->userStatus) {
        return;
    }
    hub_.replaceStatus(*res->userStatus);
    fireProfileUpdate();
}

void ServerEvent::fireProfileUpdate()
{
    dispatchEventWith(USER_STATUS_UPDATED);
}

} // namespace vesk::net
