#pragma once
// The client's one connection to the game server: every request leaves through sendCommand and
// every reply comes back here, to the waiting bundle, the request's callback or the default
// handler of its number. Events: INITIALIZED, NUM_WAITING_RESPONSES_CHANGED (data int), ERROR
// (data std::shared_ptr<data::Message>, null for none), DISCONNECTED and RECONNECTED.

#include "vesk/external/LogSink.hpp"
#include "vesk/external/WsEvent.hpp"
#include "vesk/net/CallBackInfo.hpp"
#include "vesk/net/CommandResponseBundle.hpp"
#include "vesk/net/RetryItem.hpp"

#include "engine/amf/Writer.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vesk::external {
class NativeUtil;
}

namespace vesk::net {

class ClientConfig;
class IHubState;
class ServerEvent;

class WsClient : public engine::EventDispatcher {
public:
    static constexpr const char* HANDSHAKE_ERROR = "HANDSHAKE_ERROR";
    static constexpr const char* INITIALIZED = "INITIALIZED";
    static constexpr const char* NUM_WAITING_RESPONSES_CHANGED = "NUM_WAITING_RESPONSES_CHANGED";
    static constexpr const char* ERROR = "ERROR";
    static constexpr const char* DISCONNECTED = "DISCONNECTED";
    static constexpr const char* RECONNECTED = "RECONNECTED";
    static constexpr int MAX_RETRY = 10;
    static constexpr double STALL_TIMEOUT_SECONDS = 30.0;

    struct Context {
        external::NativeUtil& bridge;
        ClientConfig& config;
        IHubState& hub;
        ServerEvent& serverEvent;
        // Its clock times the stall of awaited replies; its frame hook checks it.
        engine::FrameLoop& loop;
        // With replies awaited and no message for this long, "ERROR" is raised once.
        double stallTimeoutSeconds = STALL_TIMEOUT_SECONDS;
        // Milliseconds since the Unix epoch, stamped on login data.
        std::function<double()> wallClockMilliseconds;
        external::LogSink log = external::stderrLogSink();
    };

    explicit WsClient(Context context);
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;
    ~WsClient() override;

    // Opens the native WebSocket with the configuration's device id and endpoint; throws
    // ArgumentError "Invalid UIID" without a device id.
    void initialize();
    // The sequence number used, or -1 when the send failed at once.
    int sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback = {},
                    bool callbackOnError = false, bool noWait = false);
    void sendStartGame();
    // Forgets every callback and awaited reply and asks the native side to reconnect.
    bool reconnect();
    void collectResponses(std::shared_ptr<CommandResponseBundle> bundle);
    void addCommandHandler(int commandNo, ReplyCallback handler);
    // A negative number registers nothing.
    void setResponseHandler(int sequenceNo, ReplyCallback callback, bool callbackOnError = false);
    void fireNetworkErrorEvent(std::shared_ptr<data::Message> errorObj = nullptr);
    void reloadUserStatus();
    void reloadLevelUpResult(bool noWait = true);

    [[nodiscard]] const std::string& activeScreenId() const { return activeScreenId_; }
    // Drops a waiting bundle stamped with another non-empty screen id.
    void setActiveScreenId(std::string screenId);
    [[nodiscard]] const std::optional<std::string>& handshakeResult() const { return handshakeResult_; }
    [[nodiscard]] int numWaitingResponses() const { return numWaitingResponses_; }
    // Below 0 is stored as 0; only a change dispatches NUM_WAITING_RESPONSES_CHANGED.
    void setNumWaitingResponses(int value);
    [[nodiscard]] bool isInitialized() const { return isInitialized_; }
    [[nodiscard]] bool isConnected() const { return isConnected_; }
    // The number the next send uses.
    [[nodiscard]] int sequenceNo() const { return sequenceNo_; }
    void setSequenceNo(int sequenceNo) { sequenceNo_ = sequenceNo < 0 ? 0 : sequenceNo; }
    [[nodiscard]] std::size_t retryQueueSize() const { return retryQueue_.size(); }
    [[nodiscard]] bool hasResponseHandler(int sequenceNo) const
    {
        return sequenceNoHandlers_.contains(sequenceNo);
    }
    [[nodiscard]] bool hasNoWaitMark(int sequenceNo) const { return noWaitResponses_.contains(sequenceNo); }
    [[nodiscard]] const std::shared_ptr<CommandResponseBundle>& waitingResponseBundle() const
    {
        return waitingResponseBundle_;
    }

    // True for the error replies 990101, 990201 and 999001.
    [[nodiscard]] static bool isErrorResponse(int commandNo);
    // 0 on iOS, 1 on any other system.
    [[nodiscard]] static int getPlatformId();

private:
    void onStatus(const std::string& code, const std::string& level, external::WsEvent::Ptr event);
    void onReceive(const std::string& level, external::WsEvent::Ptr event);
    void deliver(int no, int seq, const std::shared_ptr<data::Message>& body);
    void onConnectionLost();
    void resendOne();
    void settle(int seq);
    void dropRetryItem(RetryItem& item);
    void onGameStartReply(const std::shared_ptr<data::Message>& reply);
    void checkStall();
    [[nodiscard]] double now() const { return context_.loop.clock().seconds(); }

    Context context_;
    // Expires with the client, so a report routed after its end reaches nothing.
    std::shared_ptr<WsClient*> self_;
    engine::Subscription stallHook_;
    engine::amf::Writer writer_;

    std::optional<std::string> handshakeResult_;
    int sequenceNo_ = 0;
    std::shared_ptr<CommandResponseBundle> waitingResponseBundle_;
    int numWaitingResponses_ = 0;
    std::string activeScreenId_;
    bool isInitialized_ = false;
    bool isConnected_ = false;
    // A reconnect after a loss waits for its handshake; sends meanwhile do not reconnect again.
    bool reconnectPending_ = false;
    std::unordered_map<int, ReplyCallback> dispatchCmd_;
    std::unordered_map<int, CallBackInfo> sequenceNoHandlers_;
    std::unordered_set<int> noWaitResponses_;
    std::deque<RetryItem> retryQueue_;

    // Since when replies have been awaited without a message coming, and whether that was reported.
    double awaitingSince_ = 0.0;
    bool stallReported_ = false;
};

} // namespace vesk::net
