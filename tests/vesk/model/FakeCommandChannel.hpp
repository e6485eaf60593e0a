#pragma once
// A command channel for model tests: records each request (through the codec), answers with a
// scripted sequence number, and delivers replies to the last callback by hand.

#include "vesk/model/ICommandChannel.hpp"

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"

#include <memory>
#include <vector>

namespace vesk::model::testing {

class FakeCommandChannel final : public ICommandChannel {
public:
    struct Sent {
        std::shared_ptr<data::Message> cmd;
        int commandNo;
        bool callbackOnError;
        bool noWait;
    };

    int sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback, bool callbackOnError,
                    bool noWait) override
    {
        sent.push_back({data::decodeMessage(data::encodeMessage(cmd)), commandNo, callbackOnError, noWait});
        if (nextResult < 0) {
            return nextResult;
        }
        callbacks.push_back(std::move(callback));
        return static_cast<int>(sent.size());
    }
    void fireNetworkErrorEvent(const std::shared_ptr<data::Message>& errorReply) override
    {
        ++networkErrors;
        errorReplies.push_back(errorReply);
    }

    // Delivers a reply to the oldest waiting callback, as the channel does after its bookkeeping.
    void reply(const std::shared_ptr<data::Message>& message)
    {
        auto callback = std::move(callbacks.front());
        callbacks.erase(callbacks.begin());
        if (callback) {
            callback(message);
        }
    }
    // Drops the oldest waiting callback, as the channel does for an error reply.
    void dropOne() { callbacks.erase(callbacks.begin()); }

    template <class T>
    [[nodiscard]] std::shared_ptr<T> lastSent() const
    {
        return sent.empty() ? nullptr : std::dynamic_pointer_cast<T>(sent.back().cmd);
    }

    std::vector<Sent> sent;
    std::vector<ReplyCallback> callbacks;
    int nextResult = 0;
    int networkErrors = 0;
    // What each network-error event carried (null for none).
    std::vector<std::shared_ptr<data::Message>> errorReplies;
};

} // namespace vesk::model::testing
