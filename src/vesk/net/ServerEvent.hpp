#pragma once
// Applies the player-information and user-status replies to the hub's current profile and status,
// and announces each change with USER_STATUS_UPDATED (no data).

#include "vesk/net/IHubState.hpp"

#include "engine/display/EventDispatcher.hpp"

#include <memory>

namespace vesk::net {

class ServerEvent : public engine::EventDispatcher {
public:
    static constexpr const char* USER_STATUS_UPDATED = "USER_STATUS_UPDATED";

    explicit ServerEvent(IHubState& hub) : hub_(hub) {}

    // Replaces the profile, and the status when the reply has one; null does nothing.
    void onCmdGetPlayerInfoResp(const std::shared_ptr<const data::CmdGetPlayerInfoResp>& res);
    // Replaces the status; a null reply or one without its record does nothing.
    void onCmdGetUserStatusResp(const std::shared_ptr<const data::CmdGetUserStatusResp>& res);
    void fireProfileUpdate();

private:
    IHubState& hub_;
};

} // namespace vesk::net
