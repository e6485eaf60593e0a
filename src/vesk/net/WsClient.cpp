/*
 * Runs the command channel over the native WebSocket bridge: sendCommand() numbers and encodes a
 * message, and onStatus() receives the bridge's reports. A reply is offered first to the waiting
 * bundle, then to the handler of its sequence number, then to the handler of its command number.
 * Beside this the client counts awaited replies, queues messages the bridge could not take yet and
 * watches for stalls. initialize() starts the connection, but INITIALIZED follows only after the
 * handshake and, for a known player, the game-start reply.
 */
#include "vesk/net/WsClient.hpp"

#include "vesk/Constants.hpp"
#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/RegisterClass.hpp"
#include "vesk/data/rules/AccountRules.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/IHubState.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/amf/DecodeError.hpp"

#include <chrono>
#include <cmath>
#include <limits>

namespace vesk::net {
namespace {

double systemMilliseconds()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// These codes share one treatment: the connection is gone and awaited replies are given up.
bool isLossReport(const std::string& code)
{
    return code == "CONNECTION_ERROR" || code == "PEER_INITIATED_CLOSE" || code == "CLOSED";
}

} // namespace

WsClient::WsClient(Context context) : context_(std::move(context)), self_(std::make_shared<WsClient*>(this))
{
    data::RegisterClass::registerClasses();
    if (!context_.wallClockMilliseconds) {
        context_.wallClockMilliseconds = systemMilliseconds;
    }
    stallHook_ = context_.loop.addFrameHook([this] { checkStall(); });
}

WsClient::~WsClient() = default;

bool WsClient::isErrorResponse(int commandNo)
{
    return data::isErrorResponse(commandNo);
}

int WsClient::getPlatformId()
{
    return utils::DeviceUtil::osType() == utils::DeviceUtil::IOS ? Constants::PLATFORM_IOS
                                                                 : Constants::PLATFORM_ANDROID;
}

// Success here means only that the bridge accepted the start; the handshake outcome arrives later
// through onStatus(). Without a device id the bridge gets an empty span.
void WsClient::initialize()
{
    handshakeResult_.reset();
    const auto uiid = context_.config.uiid();
    const auto ws = context_.config.wsConfig();
    const std::span<const std::uint8_t> uiidBytes =
        uiid ? std::span<const std::uint8_t>(*uiid) : std::span<const std::uint8_t>();
    const int result = context_.bridge.wsInit(
        uiidBytes, ws.host, ws.port, ws.path, ws.pkey,
        [self = std::weak_ptr<WsClient*>(self_)](const std::string& code, const std::string& level,
                                                 external::WsEvent::Ptr event) {
            if (const auto client = self.lock()) {
                (*client)->onStatus(code, level, std::move(event));
            }
        });
    if (result == 0) {
        isInitialized_ = true;
    }
}

// Returns the sequence number when the message was sent or queued, and -1 when the bridge refused
// it. That -1 can go straight into a CommandResponseBundle, which then fails at once.
int WsClient::sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback,
                          bool callbackOnError, bool noWait)
{
    // Must come before the bookkeeping below, because reconnect() clears the handlers and the
    // count and would wipe this request's own entries. The send is attempted even when
    // reconnecting fails.
    if (!isConnected_ && !reconnectPending_) {
        (void)reconnect();
    }
    auto event = external::WsEvent::inst();
    const int seq = sequenceNo_;
    // After 2147483647 the numbering restarts at 0, so a sequence number is never negative and -1
    // remains free to mean failure.
    sequenceNo_ = seq < std::numeric_limits<std::int32_t>::max() ? seq + 1 : 0;
    event->setSeq(seq);
    event->setNo(commandNo);
    data::encodeMessage(cmd, writer_, event->buffer());

    // Queued messages go first: a new one joins them rather than overtaking them.
    const int result = retryQueue_.empty() ? context_.bridge.wsSend(*event) : 1;
    if (callback) {
        // The active screen is remembered so that deliver() can drop the reply once the player has
        // moved to another screen.
        sequenceNoHandlers_[seq] = CallBackInfo{std::move(callback), callbackOnError, activeScreenId_};
    }
    if (noWait) {
        noWaitResponses_.insert(seq);
    } else {
        setNumWaitingResponses(numWaitingResponses_ + 1);
    }
    if (result == 0) {
        return seq;
    }
    // Positive results other than 3 mean try again later, so the queue takes over the record.
    // Result 3 and negative results are final and fall through to the refusal below.
    if (result > 0 && result != 3) {
        retryQueue_.emplace_back(commandNo, std::move(event), seq);
        return seq;
    }
    settle(seq);
    return -1;
}

// Ends the wait for one sequence number. A noWait request was never counted, so it only leaves its
// set; anything else lowers the count.
void WsClient::settle(int seq)
{
    if (noWaitResponses_.erase(seq) == 0) {
        setNumWaitingResponses(numWaitingResponses_ - 1);
    }
}

void WsClient::sendStartGame()
{
    data::CmdGameStart cmd;
    cmd.platform = static_cast<data::Uint>(getPlatformId());
    const auto uiid = context_.config.uiid();
    cmd.uiid = uiid ? data::uidText(*uiid) : std::string();
    // The final true asks for error replies too; the cast in onGameStartReply() fails for them,
    // and they become ERROR there.
    sendCommand(
        cmd, data::CmdGameStart::CMD,
        [this](const std::shared_ptr<data::Message>& reply) { onGameStartReply(reply); }, true);
}

void WsClient::onGameStartReply(const std::shared_ptr<data::Message>& reply)
{
    const auto resp = std::dynamic_pointer_cast<data::CmdGameStartResp>(reply);
    if (!resp) {
        fireNetworkErrorEvent(reply);
        return;
    }
    // A nonzero status stores no login data, yet INITIALIZED still follows, so listeners must not
    // take the event as proof of a login.
    if (resp->status == 0) {
        context_.hub.storeLoginData(resp->playerId, resp->name.value_or(""),
                                    context_.wallClockMilliseconds());
        // The device has a player now (a sign-up's game start): a later title must not ask again.
        handshakeResult_ = std::to_string(std::llround(resp->playerId));
    }
    dispatchEventWith(INITIALIZED);
}

// Forgets the handlers and the waiting count even when the bridge then refuses. The retry queue is
// kept, so its messages can still go out on the new connection.
bool WsClient::reconnect()
{
    sequenceNoHandlers_.clear();
    noWaitResponses_.clear();
    setNumWaitingResponses(0);
    if (context_.bridge.wsReconnect() != 0) {
        return false;
    }
    isInitialized_ = true;
    // Stays set until the handshake or a loss report, so that several sendCommand() calls in
    // between do not each start another reconnect.
    reconnectPending_ = !isConnected_;
    if (reconnectPending_) {
        // The outcome of the lost connection's handshake is stale: the new one reports its own.
        handshakeResult_.reset();
    }
    dispatchEventWith(RECONNECTED);
    return true;
}

// Only one bundle waits at a time: a new one replaces the old without calling its handlers.
void WsClient::collectResponses(std::shared_ptr<CommandResponseBundle> bundle)
{
    bundle->setScreenId(activeScreenId_);
    waitingResponseBundle_ = std::move(bundle);
}

void WsClient::addCommandHandler(int commandNo, ReplyCallback handler)
{
    dispatchCmd_[commandNo] = std::move(handler);
}

// Replaces a callback given to sendCommand() for the same number. The -1 of a failed send is
// ignored, since no reply will come for it.
void WsClient::setResponseHandler(int sequenceNo, ReplyCallback callback, bool callbackOnError)
{
    if (sequenceNo >= 0) {
        sequenceNoHandlers_[sequenceNo] = CallBackInfo{std::move(callback), callbackOnError, activeScreenId_};
    }
}

void WsClient::fireNetworkErrorEvent(std::shared_ptr<data::Message> errorObj)
{
    dispatchEventWith(ERROR, false, std::move(errorObj));
}

// Sent without a callback, so the reply goes to the handler registered for its command number, and
// it does not count as awaited.
void WsClient::reloadUserStatus()
{
    sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD, {}, false, true);
}

void WsClient::reloadLevelUpResult(bool noWait)
{
    sendCommand(
        data::CmdGetPlayerInfo{}, data::CmdGetPlayerInfo::CMD,
        [this](const std::shared_ptr<data::Message>& reply) {
            context_.serverEvent.onCmdGetPlayerInfoResp(
                std::dynamic_pointer_cast<data::CmdGetPlayerInfoResp>(reply));
        },
        false, noWait);
    sendCommand(
        data::CmdGetCharacterList{}, data::CmdGetCharacterList::CMD,
        [this](const std::shared_ptr<data::Message>& reply) {
            if (const auto resp = std::dynamic_pointer_cast<data::CmdGetCharacterListResp>(reply)) {
                context_.hub.replaceFormation(*resp);
            }
        },
        false, noWait);
}

void WsClient::setActiveScreenId(std::string screenId)
{
    // A bundle of another screen is dropped without calling its handlers. Single handlers stay in
    // the map and are checked against the screen when their reply arrives.
    if (waitingResponseBundle_ && !waitingResponseBundle_->screenId().empty() &&
        waitingResponseBundle_->screenId() != screenId) {
        waitingResponseBundle_.reset();
    }
    activeScreenId_ = std::move(screenId);
}

void WsClient::setNumWaitingResponses(int value)
{
    // Clamped because settle() can run for a request whose count reconnect() or a lost connection
    // has already cleared.
    const int stored = value < 0 ? 0 : value;
    if (stored == numWaitingResponses_) {
        return;
    }
    // The stall clock starts when the count leaves zero. Further requests do not restart it, but
    // each received message does.
    if (numWaitingResponses_ == 0) {
        awaitingSince_ = now();
    }
    if (stored == 0) {
        stallReported_ = false;
    }
    numWaitingResponses_ = stored;
    dispatchEventWith(NUM_WAITING_RESPONSES_CHANGED, false, stored);
}

// The meaning of level depends on the code: for RECEIVE "0" is success, for HANDSHAKE_PLAYER_ID it
// is the player id and "0" means there is no player yet, so the game start is skipped.
void WsClient::onStatus(const std::string& code, const std::string& level, external::WsEvent::Ptr event)
{
    if (code == "RECEIVE") {
        onReceive(level, std::move(event));
    } else if (code == "HANDSHAKE_PLAYER_ID") {
        isConnected_ = true;
        reconnectPending_ = false;
        handshakeResult_ = level;
        if (level == "0") {
            dispatchEventWith(INITIALIZED);
        } else {
            sendStartGame();
        }
    } else if (code == "HANDSHAKE_ERROR") {
        // The link itself is up, so the client counts as connected and INITIALIZED still fires;
        // handshakeResult_ is what tells listeners that the handshake failed.
        isConnected_ = true;
        reconnectPending_ = false;
        handshakeResult_ = HANDSHAKE_ERROR;
        dispatchEventWith(INITIALIZED);
    } else if (code == "SEND") {
        resendOne();
    } else if (code == "ERR_SEND" || code == "ERR_PARTIALSEND") {
        fireNetworkErrorEvent();
    } else if (isLossReport(code)) {
        onConnectionLost();
    }
}

void WsClient::onReceive(const std::string& level, external::WsEvent::Ptr event)
{
    awaitingSince_ = now();
    stallReported_ = false;
    const int seq = event->seq();
    const int no = event->no();
    // Settled before the outcome is examined, so a message that cannot be fetched or decoded does
    // not leave the waiting count raised.
    settle(seq);
    if (level != "0") {
        context_.log("WsClient: a received message could not be fetched (" + level + ")");
        fireNetworkErrorEvent();
        return;
    }
    std::shared_ptr<data::Message> body;
    try {
        body = data::decodeMessage(event->data());
    } catch (const engine::amf::DecodeError& error) {
        // The body stays null, which deliver() turns into a bundle failure or an ERROR event.
        context_.log("WsClient: reply " + std::to_string(no) + " did not decode: " + error.what());
    }
    // The record is released before any handler runs, which is why seq and no were copied out
    // above.
    event.reset();
    deliver(no, seq, body);
}

void WsClient::deliver(int no, int seq, const std::shared_ptr<data::Message>& body)
{
    // The local copy keeps the bundle alive while its handler runs, since that handler may replace
    // or drop the member; hence the second look at the member below. A bundle of three that fails
    // on its first reply stays until the other two arrive and absorbs them.
    if (const auto bundle = waitingResponseBundle_; bundle && bundle->receive(no, seq, body)) {
        if (waitingResponseBundle_ && waitingResponseBundle_->isComplete()) {
            waitingResponseBundle_.reset();
        }
        return;
    }
    const auto found = sequenceNoHandlers_.find(seq);
    if (!body) {
        if (found != sequenceNoHandlers_.end()) {
            sequenceNoHandlers_.erase(found);
        }
        fireNetworkErrorEvent();
        return;
    }
    if (found != sequenceNoHandlers_.end()) {
        // Taken out of the map before the call, because the callback may send commands or
        // reconnect and so change the map.
        const CallBackInfo info = std::move(found->second);
        sequenceNoHandlers_.erase(found);
        // A reply for a screen that has been left is dropped silently, even an error reply.
        if (!info.screenId.empty() && info.screenId != activeScreenId_) {
            return;
        }
        if (isErrorResponse(no) && !info.callbackOnError) {
            fireNetworkErrorEvent(body);
        } else if (info.func) {
            info.func(body);
        }
        return;
    }
    if (const auto handler = dispatchCmd_.find(no); handler != dispatchCmd_.end()) {
        // Copied so that a handler that registers a new one for the same command does not destroy
        // the function being run.
        const auto call = handler->second;
        call(body);
    }
}

void WsClient::onConnectionLost()
{
    isConnected_ = false;
    reconnectPending_ = false;
    // Read before DISCONNECTED goes out, because a listener may reconnect and thereby reset the
    // count. ERROR follows only when a reply was being awaited.
    const bool awaited = numWaitingResponses_ > 0;
    dispatchEventWith(DISCONNECTED);
    if (awaited) {
        setNumWaitingResponses(0);
        fireNetworkErrorEvent();
    }
}

// Tries one queued message per SEND report. The count starts at 1 for the first attempt in
// sendCommand(), so with a MAX_RETRY of 3 the third failed resend raises it to 4 and drops the
// message. A negative result drops it immediately.
void WsClient::resendOne()
{
    if (retryQueue_.empty()) {
        return;
    }
    RetryItem item = std::move(retryQueue_.front());
    retryQueue_.pop_front();
    const int result = context_.bridge.wsSend(*item.wsEvent());
    if (result == 0) {
        item.dispose();
        return;
    }
    if (result > 0) {
        item.incrementCount();
        if (item.retryCount() <= MAX_RETRY) {
            // It keeps its place, so that the queue leaves in the order it was sent.
            retryQueue_.push_front(std::move(item));
            return;
        }
    }
    dropRetryItem(item);
}

// Removes the request's wait and handler before ERROR is sent, so listeners see a consistent
// state. The request's own callback is not called.
void WsClient::dropRetryItem(RetryItem& item)
{
    context_.log("WsClient: request " + std::to_string(item.commandNo()) + " dropped after " +
                 std::to_string(item.retryCount()) + " tries");
    settle(item.seq());
    sequenceNoHandlers_.erase(item.seq());
    item.dispose();
    fireNetworkErrorEvent();
}

// Runs as a frame hook and reports a stall once; the next received message or a count of zero arms
// it again. The waiting count and the handlers stay, so a late reply is still delivered.
void WsClient::checkStall()
{
    if (numWaitingResponses_ > 0 && !stallReported_ &&
        now() - awaitingSince_ >= context_.stallTimeoutSeconds) {
        stallReported_ = true;
        context_.log("WsClient: no reply for " + std::to_string(context_.stallTimeoutSeconds) + " s");
        fireNetworkErrorEvent();
    }
}

} // namespace vesk::net
