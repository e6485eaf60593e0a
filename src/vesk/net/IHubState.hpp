#pragma once
// What the command channel, the server events and the client configuration need of the hub: the
// login data, the current profile, status and formation, the saved configuration cache and the
// application version. The shell's hub implements it; tests use a recording fake.

#include "vesk/net/ConfigCache.hpp"

#include "vesk/data/Messages.hpp"

#include <string>

namespace vesk::net {

class IHubState {
public:
    virtual ~IHubState() = default;

    // Replaces the login data with (player id, name, time in ms since the epoch) and saves it.
    virtual void storeLoginData(double playerId, const std::string& name, double nowMilliseconds) = 0;
    // The current profile becomes one built from a player-information reply.
    virtual void replaceProfile(const data::CmdGetPlayerInfoResp& reply) = 0;
    // The current status becomes one built from the record.
    virtual void replaceStatus(const data::CmddUserStatus& status) = 0;
    // The formation becomes one built from a character-list reply.
    virtual void replaceFormation(const data::CmdGetCharacterListResp& reply) = 0;

    [[nodiscard]] virtual const ConfigCache& configCache() const = 0;
    // Replaces the cache and saves it.
    virtual void setConfigCache(ConfigCache cache) = 0;

    // "1.2.3".
    [[nodiscard]] virtual std::string appVersion() const = 0;
};

} // namespace vesk::net
