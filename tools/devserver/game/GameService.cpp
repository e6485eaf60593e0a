/*
 * Takes each frame from logging and decoding through the checks and injected faults to the
 * command's registered handler, and encodes the replies. handle() decides whether a request is
 * well formed, counted, dropped or delayed; dispatch() then applies maintenance and forced errors
 * and runs the handler inside a store transaction. One mutex guards the faults together with the
 * counters and logs. It is not recursive, so it is released before any step that locks it again.
 */
#include "devserver/game/GameService.hpp"

#include "devserver/Log.hpp"
#include "devserver/game/RequestLimits.hpp"
#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/AccountRules.hpp"

#include <algorithm>

namespace vesk::devserver {
namespace {

std::shared_ptr<data::Message> errorOnServer(int requested, const std::string& reason)
{
    auto error = std::make_shared<data::CmdErrorOnServer>();
    error->requestedCommandNo = static_cast<data::Uint>(requested);
    error->reason = reason;
    return error;
}

// Numbers without a case of their own become the general error, the one reply here that carries
// the requested command.
std::shared_ptr<data::Message> errorReply(int number, int requested)
{
    switch (number) {
    case data::CmdErrorSessionInvalid::CMD:
        return std::make_shared<data::CmdErrorSessionInvalid>();
    case data::CmdErrorStatusMismatch::CMD:
        return std::make_shared<data::CmdErrorStatusMismatch>();
    case data::CmdServerMaintenance::CMD:
        return std::make_shared<data::CmdServerMaintenance>();
    default:
        return errorOnServer(requested, "injected fault");
    }
}

} // namespace

GameService::GameService(PlayerStore& store, std::function<std::int64_t()> clockMs)
    : store_(store), clockMs_(std::move(clockMs))
{
}

// A device without a player is admitted too, with the id "0", so that it can go on to send account
// commands. The handshake counts either way.
std::optional<std::string> GameService::admit(const Peer& peer)
{
    {
        const std::lock_guard lock(faultsMutex_);
        ++handshakes_;
    }
    const auto player = store_.findByUiid(data::uidText(peer.uiid));
    return player ? std::to_string(player->id) : std::string("0");
}

// Forgets only the session; the connection's entry in the request log stays.
void GameService::closed(const Peer& peer)
{
    sessions_.erase(peer.connection);
}

// The callback runs with the lock held, so it must not call nowMs, requestCount or another method
// that takes the same lock: that would lock the mutex twice on one thread.
void GameService::withFaults(const std::function<void(Faults&)>& fn)
{
    const std::lock_guard lock(faultsMutex_);
    fn(faults_);
}

std::int64_t GameService::nowMs()
{
    const std::lock_guard lock(faultsMutex_);
    return clockMs_() + faults_.clockOffsetMs;
}

int GameService::requestCount(int cmd)
{
    const std::lock_guard lock(faultsMutex_);
    const auto found = requestCounts_.find(cmd);
    return found == requestCounts_.end() ? 0 : found->second;
}

int GameService::handshakeCount()
{
    const std::lock_guard lock(faultsMutex_);
    return handshakes_;
}

// The shared pointer keeps the message alive after a later request takes its place in the map.
std::shared_ptr<const data::Message> GameService::lastRequest(int cmd)
{
    const std::lock_guard lock(faultsMutex_);
    const auto found = lastRequests_.find(cmd);
    return found == lastRequests_.end() ? nullptr : found->second;
}

std::vector<ConnectionRequests> GameService::requestLog()
{
    const std::lock_guard lock(faultsMutex_);
    return requestLog_;
}

void GameService::clearRequestLog()
{
    const std::lock_guard lock(faultsMutex_);
    requestLog_.clear();
}

void GameService::logRequest(const Peer& peer, int no)
{
    const std::lock_guard lock(faultsMutex_);
    auto entry = std::find_if(requestLog_.begin(), requestLog_.end(), [&peer](const ConnectionRequests& c) {
        return c.connection == peer.connection;
    });
    if (entry == requestLog_.end()) {
        // At 256 entries the oldest is dropped to make room. A dropped connection that sends again
        // gets a new entry at the end, holding only its later commands.
        if (requestLog_.size() >= LOGGED_CONNECTIONS) {
            requestLog_.erase(requestLog_.begin());
        }
        requestLog_.push_back({peer.connection, data::uidText(peer.uiid), {}});
        // Looked up again because erase and push_back invalidate the earlier iterator.
        entry = std::prev(requestLog_.end());
    }
    // A full entry keeps its first 4096 commands and ignores later ones.
    if (entry->commands.size() < LOGGED_REQUESTS) {
        entry->commands.push_back(no);
    }
}

std::vector<Outgoing> GameService::handle(const Peer& peer, const native::ws::Frame& frame)
{
    // Logged before decoding, so the log also shows requests that are refused below, while
    // requestCounts_ and lastRequests_ leave those out.
    logRequest(peer, frame.no);
    std::shared_ptr<data::Message> request;
    std::vector<std::shared_ptr<data::Message>> replies;
    try {
        request = data::decodeMessage(frame.body);
    } catch (const std::exception& error) {
        logLine("request " + std::to_string(frame.no) + " does not decode: " + error.what());
        replies.push_back(errorOnServer(frame.no, "undecodable request"));
    }
    std::chrono::milliseconds delay{0};
    if (request) {
        // Has to pass before dispatch: handlers are found by number, and on() casts the message to
        // that number's class without a check.
        if (request->cmd() != frame.no) {
            replies.push_back(errorOnServer(frame.no, "class does not match the command number"));
        } else if (auto over = overListCap(*request)) {
            replies.push_back(errorOnServer(frame.no, *over));
        } else {
            bool dropped = false;
            {
                const std::lock_guard lock(faultsMutex_);
                ++requestCounts_[frame.no];
                lastRequests_[frame.no] = request;
                // Each drop uses up one of the count. The request is still counted and remembered,
                // but its handler does not run and nothing is answered.
                if (auto it = faults_.drops.find(frame.no); it != faults_.drops.end() && it->second > 0) {
                    --it->second;
                    dropped = true;
                }
                if (auto it = faults_.delays.find(frame.no); it != faults_.delays.end()) {
                    delay = it->second;
                }
            }
            if (dropped) {
                return {};
            }
            replies = dispatch(peer, frame.no, *request);
        }
    }
    std::vector<Outgoing> out;
    for (const auto& reply : replies) {
        // Every reply, pushes included, carries the request's sequence number and the same delay.
        // Requests refused above are answered without delay.
        out.push_back({native::ws::Frame{frame.seq, reply->cmd(), data::encodeMessage(*reply)}, delay});
    }
    return out;
}

std::vector<std::shared_ptr<data::Message>> GameService::dispatch(const Peer& peer, int no,
                                                                  const data::Message& request)
{
    {
        const std::lock_guard lock(faultsMutex_);
        // Maintenance comes first, so forced errors are not used up while it lasts.
        if (faults_.maintenance) {
            auto maintenance = std::make_shared<data::CmdServerMaintenance>();
            maintenance->message = faults_.maintenanceMessage;
            return {maintenance};
        }
        if (auto it = faults_.errorReplies.find(no);
            it != faults_.errorReplies.end() && it->second.second > 0) {
            --it->second.second;
            return {errorReply(it->second.first, no)};
        }
    }
    const auto handler = handlers_.find(no);
    if (handler == handlers_.end()) {
        return {errorOnServer(no, "no handler for this command")};
    }
    std::vector<std::shared_ptr<data::Message>> replies;
    std::optional<std::int64_t> bindSession;
    try {
        store_.inTransaction([&] {
            const auto uiid = data::uidText(peer.uiid);
            CommandContext ctx{peer, uiid, store_.findByUiid(uiid), nowMs(), store_};
            // Handlers of other commands can therefore rely on ctx.player being set.
            if (!ctx.player && !accountCommands_.contains(no)) {
                replies = {std::make_shared<data::CmdErrorSessionInvalid>()};
                return;
            }
            // Compares the session with the device's present player: if the session was bound to
            // player 7 and the device now belongs to 9, sessionPlayer stays empty.
            if (const auto session = sessions_.find(peer.connection);
                session != sessions_.end() && ctx.player && ctx.player->id == session->second) {
                ctx.sessionPlayer = session->second;
            }
            replies = handler->second(ctx, request);
            bindSession = ctx.bindSession;
        });
    } catch (const std::exception& error) {
        logLine("command " + std::to_string(no) + " failed: " + error.what());
        return {errorOnServer(no, "the server failed to handle the request")};
    }
    // Applied only once the transaction has returned, so a command that throws leaves the
    // connection's session as it was.
    if (bindSession) {
        sessions_[peer.connection] = *bindSession;
    }
    return replies;
}

} // namespace vesk::devserver
