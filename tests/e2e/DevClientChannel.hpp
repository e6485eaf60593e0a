#pragma once
// The model's command channel over a devserver test client: each request waits for its reply,
// which goes to the callback unless it is an error reply the callback does not take; those
// raise the channel's error event, as the real channel does.

#include "devserver/support/DevClient.hpp"
#include "vesk/model/ICommandChannel.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::e2e {

class DevClientChannel final : public model::ICommandChannel {
public:
    explicit DevClientChannel(devserver::test::DevClient& client) : client_(client) {}

    int sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback, bool callbackOnError,
                    bool /*noWait*/) override
    {
        if (failSends) {
            return -1;
        }
        const auto reply = client_.call(cmd, commandNo);
        const bool errorReply = dynamic_cast<const data::CmdErrorOnServer*>(reply.get()) ||
                                dynamic_cast<const data::CmdErrorSessionInvalid*>(reply.get()) ||
                                dynamic_cast<const data::CmdServerMaintenance*>(reply.get());
        if (errorReply && !callbackOnError) {
            fireNetworkErrorEvent(reply);
        } else if (callback) {
            callback(reply);
        }
        return ++seq_;
    }
    void fireNetworkErrorEvent(const std::shared_ptr<data::Message>& /*errorReply*/) override
    {
        ++networkErrors;
    }

    bool failSends = false;
    int networkErrors = 0;

private:
    devserver::test::DevClient& client_;
    int seq_ = 0;
};

} // namespace vesk::e2e
