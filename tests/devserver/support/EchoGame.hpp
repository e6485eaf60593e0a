#pragma once
// A game handler for tests of the bare listener: echoes each request as its reply, and admits
// one known device as player 42 and every other as "0".

#include "devserver/net/Server.hpp"

namespace vesk::devserver::test {

class EchoGame : public IGameHandler {
public:
    native::ws::Uiid known{};
    std::optional<std::string> admit(const Peer& peer) override
    {
        return peer.uiid == known ? std::optional<std::string>("42") : std::optional<std::string>("0");
    }
    std::vector<Outgoing> handle(const Peer&, const native::ws::Frame& frame) override { return {{frame}}; }
};

} // namespace vesk::devserver::test
