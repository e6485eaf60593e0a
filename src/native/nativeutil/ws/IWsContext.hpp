#pragma once
// The native "ws" context: one WebSocket to the game server, connecting and handshaking by
// itself and reporting (code, level) through the status queue under the context name "ws".

#include "native/nativeutil/ws/WsWire.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace vesk::native::ws {

inline constexpr const char* CONTEXT_NAME = "ws";

// wsSend results.
inline constexpr int SEND_QUEUED = 0;
inline constexpr int SEND_LATER = 1;
inline constexpr int SEND_FAILED = 3;
inline constexpr int SEND_INVALID = -1;

struct WsTarget {
    std::string host;
    std::uint16_t port = 0;
    std::string path;
};

class IWsContext {
public:
    virtual ~IWsContext() = default;
    // 0 when accepted: the context then connects and handshakes on its own thread.
    virtual int wsInit(const Uiid& uiid, const WsTarget& target, std::span<const std::uint8_t> pkey) = 0;
    virtual int wsSend(std::int32_t seq, std::int32_t no, std::span<const std::uint8_t> body) = 0;
    // Moves received message n into out; 0 on success, negative when there is no such message.
    virtual int wsRecv(int n, Frame& out) = 0;
    virtual int wsReconnect() = 0;
    virtual int wsClose() = 0;
    virtual void wsDestroy() = 0;
};

} // namespace vesk::native::ws
