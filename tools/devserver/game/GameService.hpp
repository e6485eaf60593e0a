#pragma once
// The devserver's game: decodes each request with the shared protocol library, checks the class
// against the frame's number and the device's player, applies injected faults and runs the
// command's handler.

#include "devserver/game/Faults.hpp"
#include "devserver/game/PlayerStore.hpp"
#include "devserver/net/Server.hpp"
#include "vesk/data/Message.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace vesk::devserver {

struct CommandContext {
    const Peer& peer;
    std::string uiidText;
    std::optional<PlayerRow> player;
    std::int64_t nowMs = 0;
    PlayerStore& store;
    // The player this connection's session belongs to, while the device is still bound to it.
    std::optional<std::int64_t> sessionPlayer;
    // Set by a handler: the session belongs to this player from now on.
    std::optional<std::int64_t> bindSession;
};

// The command numbers one connection sent, in the order they came.
struct ConnectionRequests {
    std::uint64_t connection = 0;
    std::string uiid;
    std::vector<int> commands;
};

// A handler answers its reply and any pushes that follow it.
using CommandHandler =
    std::function<std::vector<std::shared_ptr<data::Message>>(CommandContext&, const data::Message&)>;

class GameService final : public IGameHandler {
public:
    GameService(PlayerStore& store, std::function<std::int64_t()> clockMs);

    // Registers the handler of a request class.
    template <class Request, class Fn>
    void on(Fn fn)
    {
        handlers_[Request::CMD] = [fn = std::move(fn)](CommandContext& ctx, const data::Message& m) {
            return fn(ctx, static_cast<const Request&>(m));
        };
    }
    // Requests a device without a player may still send.
    void allowWithoutPlayer(int cmd) { accountCommands_.insert({cmd, true}); }

    [[nodiscard]] std::optional<std::string> admit(const Peer& peer) override;
    [[nodiscard]] std::vector<Outgoing> handle(const Peer& peer, const native::ws::Frame& frame) override;
    void closed(const Peer& peer) override;

    // Admin faults; thread-safe.
    void withFaults(const std::function<void(Faults&)>& fn);
    [[nodiscard]] std::int64_t nowMs();
    [[nodiscard]] int requestCount(int cmd);
    // Handshakes answered so far, for tests.
    [[nodiscard]] int handshakeCount();
    // The last request of that number as it was decoded, for tests; null before the first.
    [[nodiscard]] std::shared_ptr<const data::Message> lastRequest(int cmd);
    // Each connection's requests, oldest connection first; kept after it closes, up to the caps.
    static constexpr std::size_t LOGGED_CONNECTIONS = 256;
    static constexpr std::size_t LOGGED_REQUESTS = 4096;
    [[nodiscard]] std::vector<ConnectionRequests> requestLog();
    void clearRequestLog();

private:
    std::vector<std::shared_ptr<data::Message>> dispatch(const Peer& peer, int no,
                                                         const data::Message& request);
    PlayerStore& store_;
    std::function<std::int64_t()> clockMs_;
    std::map<int, CommandHandler> handlers_;
    std::map<int, bool> accountCommands_;
    std::mutex faultsMutex_;
    Faults faults_;
    std::map<int, int> requestCounts_;
    int handshakes_ = 0;
    std::map<int, std::shared_ptr<const data::Message>> lastRequests_;
    std::vector<ConnectionRequests> requestLog_;
    void logRequest(const Peer& peer, int no);
    // Connection to the player its session belongs to; touched on the I/O thread only.
    std::map<std::uint64_t, std::int64_t> sessions_;
};

} // namespace vesk::devserver
