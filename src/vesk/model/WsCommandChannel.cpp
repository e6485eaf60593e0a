/*
 * Forwards commands and network error events unchanged to the WebSocket client, keeping no state
 * of its own; the int a command returns is the client's own result.
 */
#include "vesk/model/WsCommandChannel.hpp"

#include "vesk/net/WsClient.hpp"

namespace vesk::model {

int WsCommandChannel::sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback,
                                  bool callbackOnError, bool noWait)
{
    return client_.sendCommand(cmd, commandNo, std::move(callback), callbackOnError, noWait);
}

void WsCommandChannel::fireNetworkErrorEvent(const std::shared_ptr<data::Message>& errorReply)
{
    client_.fireNetworkErrorEvent(errorReply);
}

} // namespace vesk::model
