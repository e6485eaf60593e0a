#pragma once
// What the devserver's listener allows each client: how many connections, how long a request or
// a handshake may take to arrive, and how many replies a game socket may leave unread.

#include <chrono>
#include <cstddef>
#include <optional>

namespace vesk::devserver {

struct ServerLimits {
    // Open connections beyond this are closed as soon as they are accepted; none set: half the
    // descriptor limit, at most 512.
    std::optional<std::size_t> maxConnections;
    // An HTTP request's header and body arrive within this, counted from the end of the one before.
    std::chrono::milliseconds httpRequestTimeout{10000};
    // A WebSocket upgrade's answer, hello, handshake answer and result, from the upgrade on.
    std::chrono::milliseconds handshakeTimeout{5000};
    // Each reply or HTTP response is written within this, or the connection closes.
    std::chrono::milliseconds writeTimeout{10000};
    // Bytes of replies a game socket may leave unsent behind the one it is writing; past it the
    // socket closes. One reply on its own is never too large.
    std::size_t maxUnsentBytes = 1024 * 1024;
    // How long the accept loop waits after a failed accept (out of descriptors, ...).
    std::chrono::milliseconds acceptBackoff{100};
    std::size_t maxHttpBody = 1024 * 1024;
};

} // namespace vesk::devserver
