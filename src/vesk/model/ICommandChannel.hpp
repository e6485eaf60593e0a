#pragma once
// What the model services need of the command channel: sending a request with a reply callback,
// and raising the channel's network-error event. The hub hands in the channel; tests a fake.
// An error reply (990101, 990201 or 999001) reaches the callback only when it asks with
// callbackOnError; otherwise the channel raises its network-error event with it.

#include <functional>
#include <memory>

namespace vesk::data {
class Message;
} // namespace vesk::data

namespace vesk::model {

class ICommandChannel {
public:
    using ReplyCallback = std::function<void(const std::shared_ptr<data::Message>& reply)>;

    virtual ~ICommandChannel() = default;

    // The sequence number, or -1 when the request was not sent. The channel has finished its
    // bookkeeping for a reply before it calls back, and reports what the callback raises.
    virtual int sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback,
                            bool callbackOnError = false, bool noWait = false) = 0;
    // Dispatches the channel's "ERROR" event with the error reply that raised it, or without data.
    virtual void fireNetworkErrorEvent(const std::shared_ptr<data::Message>& errorReply = nullptr) = 0;
};

} // namespace vesk::model
