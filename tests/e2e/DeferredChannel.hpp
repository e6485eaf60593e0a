#pragma once
// The client's side of the channel over the devserver: replies arrive on a later frame, and what
// a reply callback raises is reported, not thrown at the sender. Sends of one command can fail.

#include "e2e/DevClientChannel.hpp"

#include "engine/app/Error.hpp"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vesk::e2e {

class DeferredChannel final : public model::ICommandChannel {
public:
    explicit DeferredChannel(devserver::test::DevClient& client) : channel_(client) {}

    int sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback, bool callbackOnError,
                    bool noWait) override
    {
        if (failSends > 0 && commandNo == failCommand) {
            --failSends;
            return -1;
        }
        sent.push_back(commandNo);
        return channel_.sendCommand(
            cmd, commandNo,
            [this, callback = std::move(callback)](const std::shared_ptr<data::Message>& reply) {
                pending_.emplace_back([callback, reply] {
                    if (callback) {
                        callback(reply);
                    }
                });
            },
            callbackOnError, noWait);
    }
    void fireNetworkErrorEvent(const std::shared_ptr<data::Message>& errorReply) override
    {
        channel_.fireNetworkErrorEvent(errorReply);
    }

    void deliver()
    {
        while (!pending_.empty()) {
            auto next = std::move(pending_.front());
            pending_.pop_front();
            try {
                next();
            } catch (const engine::Error& error) {
                errors.emplace_back(error.what());
            }
        }
    }

    [[nodiscard]] int networkErrors() const { return channel_.networkErrors; }

    std::vector<int> sent;
    std::vector<std::string> errors;
    int failCommand = 0;
    int failSends = 0;

private:
    DevClientChannel channel_;
    std::deque<std::function<void()>> pending_;
};

} // namespace vesk::e2e
