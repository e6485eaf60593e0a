#pragma once
// A scripted "ws" context: answers sends and reconnects as the test says, records every call, and
// delivers messages and reports into the status queue when the test asks.

#include "native/common/StatusQueue.hpp"
#include "native/nativeutil/ws/IWsContext.hpp"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vesk::testing {

class FakeWsContext final : public native::ws::IWsContext {
public:
    struct Init {
        native::ws::Uiid uiid;
        native::ws::WsTarget target;
        native::ws::Bytes pkey;
    };

    explicit FakeWsContext(native::StatusQueue& reports) : reports_(reports) {}

    int wsInit(const native::ws::Uiid& uiid, const native::ws::WsTarget& target,
               std::span<const std::uint8_t> pkey) override
    {
        inits.push_back({uiid, target, native::ws::Bytes(pkey.begin(), pkey.end())});
        return initResult;
    }
    int wsSend(std::int32_t seq, std::int32_t no, std::span<const std::uint8_t> body) override
    {
        sent.push_back({seq, no, native::ws::Bytes(body.begin(), body.end())});
        if (sendAnswers.empty()) {
            return 0;
        }
        const int answer = sendAnswers.front();
        sendAnswers.pop_front();
        return answer;
    }
    int wsRecv(int n, native::ws::Frame& out) override
    {
        const auto found = inbox.find(n);
        if (found == inbox.end()) {
            return -1;
        }
        out = std::move(found->second);
        inbox.erase(found);
        return 0;
    }
    int wsReconnect() override
    {
        ++reconnects;
        return reconnectResult;
    }
    int wsClose() override { return 0; }
    void wsDestroy() override {}

    // Queues a message and its "RECEIVE" report, as the I/O thread would.
    void deliver(std::int32_t seq, std::int32_t no, native::ws::Bytes body)
    {
        const int number = ++lastReceived_;
        inbox[number] = {seq, no, std::move(body)};
        report("RECEIVE", std::to_string(number));
    }
    void report(const std::string& code, const std::string& level = "0")
    {
        reports_.push({native::ws::CONTEXT_NAME, code, level});
    }

    int initResult = 0;
    int reconnectResult = 0;
    // Answers for the next sends, in order; when empty, 0.
    std::deque<int> sendAnswers;
    std::vector<Init> inits;
    std::vector<native::ws::Frame> sent;
    std::map<int, native::ws::Frame> inbox;
    int reconnects = 0;

private:
    native::StatusQueue& reports_;
    int lastReceived_ = 0;
};

} // namespace vesk::testing
