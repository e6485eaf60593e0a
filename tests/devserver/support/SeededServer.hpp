#pragma once
// A devserver started on a free loopback port over seed players and game data given as JSON text,
// with the handler tests' key; the admin calls answer when asked for.

#include "devserver/DevServer.hpp"

#include <memory>
#include <string>

namespace vesk::devserver::test {

inline std::unique_ptr<DevServer> startSeededServer(const std::string& seedJson,
                                                    const std::string& gameDataJson, bool admin = false)
{
    DevServerOptions options;
    options.seedJson = seedJson;
    options.gameDataJson = gameDataJson;
    options.keyHex = "0aff10";
    options.admin = admin;
    auto server = std::make_unique<DevServer>(options);
    server->start();
    return server;
}

} // namespace vesk::devserver::test
