#pragma once
// The model services' command channel over the client's WebSocket channel.

#include "vesk/model/ICommandChannel.hpp"

namespace vesk::net {
class WsClient;
} // namespace vesk::net

namespace vesk::model {

class WsCommandChannel final : public ICommandChannel {
public:
    // The channel must outlive this adapter.
    explicit WsCommandChannel(net::WsClient& client) : client_(client) {}

    int sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback, bool callbackOnError,
                    bool noWait) override;
    void fireNetworkErrorEvent(const std::shared_ptr<data::Message>& errorReply) override;

private:
    net::WsClient& client_;
};

} // namespace vesk::model
