#pragma once
// The "ws" context on Boost.Beast: its own I/O thread, plain TCP to loopback hosts and TLS with
// peer and host-name verification to every other host.

#include "native/common/StatusQueue.hpp"
#include "native/nativeutil/ws/IWsContext.hpp"

#include <memory>

namespace vesk::native::ws {

struct BeastWsOptions {
    std::size_t maxQueuedFrames = 64;
};

class BeastWsContext final : public IWsContext {
public:
    BeastWsContext(StatusQueue& reports, BeastWsOptions options = {});
    BeastWsContext(const BeastWsContext&) = delete;
    BeastWsContext& operator=(const BeastWsContext&) = delete;
    ~BeastWsContext() override;

    int wsInit(const Uiid& uiid, const WsTarget& target, std::span<const std::uint8_t> pkey) override;
    int wsSend(std::int32_t seq, std::int32_t no, std::span<const std::uint8_t> body) override;
    int wsRecv(int n, Frame& out) override;
    int wsReconnect() override;
    int wsClose() override;
    void wsDestroy() override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vesk::native::ws
