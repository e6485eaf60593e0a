#include "vesk/model/WsCommandChannel.hpp"

#include "vesk/net/WsClient.hpp"

namespace vesk::model {

int WsCommandChannel::sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback,
                                  bool callbackOnError, bool noWait)
{
    return client_.sendCommand(cmd, commandNo, std::move(callback), callbackOnError, noWait);
}

void WsCommandChannel::fireNetworkErrorEvent()
{
    client_.fireNetworkErrorEvent();
}

} // namespace vesk::model
