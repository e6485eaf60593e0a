/*
 * Lets tests see both the order and the content of what reaches the hub. Each writing call appends
 * a short name to one shared list, and all but the cache write also copy their argument into a
 * list of their own kind. Reading the cache or the version leaves no trace.
 */
#pragma once
// A recording hub: keeps what the channel, the server events and the configuration hand it.

#include "vesk/net/IHubState.hpp"

#include <string>
#include <vector>

namespace vesk::testing {

class FakeHub final : public net::IHubState {
public:
    struct Login {
        double playerId;
        std::string name;
        double now;
    };

    void storeLoginData(double playerId, const std::string& name, double nowMilliseconds) override
    {
        events.push_back("login");
        logins.push_back({playerId, name, nowMilliseconds});
    }
    void replaceProfile(const data::CmdGetPlayerInfoResp& reply) override
    {
        events.push_back("profile");
        profiles.push_back(reply);
    }
    void replaceStatus(const data::CmddUserStatus& status) override
    {
        events.push_back("status");
        statuses.push_back(status);
    }
    void replaceFormation(const data::CmdGetCharacterListResp& reply) override
    {
        events.push_back("formation");
        formations.push_back(reply);
    }
    // Returns the member itself, so a reference taken earlier shows the new content after
    // setConfigCache.
    const net::ConfigCache& configCache() const override { return cache; }
    void setConfigCache(net::ConfigCache replacement) override
    {
        events.push_back("cache");
        cache = std::move(replacement);
        ++cacheWrites;
    }
    std::string appVersion() const override { return version; }

    std::vector<std::string> events;
    std::vector<Login> logins;
    std::vector<data::CmdGetPlayerInfoResp> profiles;
    std::vector<data::CmddUserStatus> statuses;
    std::vector<data::CmdGetCharacterListResp> formations;
    net::ConfigCache cache;
    int cacheWrites = 0;
    // Equals the version in the default test configuration; a test can change it to make the two
    // differ.
    std::string version = "2.0.1";
};

} // namespace vesk::testing
