#pragma once
// The hub installed over scripted native contexts, connected to a fake server: the test reads
// what the channel sent and plays the server's replies. Resets the hub when it goes away.

#include "vesk/external/FakeNativeUtilExtension.hpp"
#include "vesk/net/ClientStack.hpp"
#include "vesk/platform/FakePlatformContexts.hpp"
#include "support/TempDirectory.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/data/MessageCodec.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/ConfigBody.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/platform/PlatformUtil.hpp"

#include "engine/app/FrameLoop.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

class HubStack : public NativeFakes {
public:
    HubStack() : NativeFakes("vesk-hub")
    {
        Vesk::reset();
        Vesk::install({.bridge = &bridge,
                       .platform = &platform,
                       .loop = &loop,
                       .packageDirectory = directory / "package",
                       .applicationDirectory = directory / "app",
                       .osLetter = std::string("d"),
                       .wallClockMilliseconds = [] { return 1.5e12; },
                       .log = record()});
        Vesk::initialize();
    }
    HubStack(const HubStack&) = delete;
    HubStack& operator=(const HubStack&) = delete;
    ~HubStack() { Vesk::reset(); }

    // The configuration in use, as a 200 download would put it; the channel is not initialised.
    void loadConfig()
    {
        Vesk::clientConfig().loadXML("http://127.0.0.1/config.dat");
        native::LoadContent content;
        content.httpStatus = 200;
        const auto body = net::ConfigBody::pack(configXml());
        content.data.assign(body.begin(), body.end());
        loader().complete(static_cast<int>(loader().loads.size()) - 1, std::move(content));
        drain.drainPending();
    }

    // Configuration, init and a handshake of a known player: the channel is connected.
    void connect()
    {
        loadConfig();
        Vesk::wsClient().initialize();
        ws().report("HANDSHAKE_SEND");
        ws().report("HANDSHAKE_PLAYER_ID", "0");
        drain.drainPending();
    }

    // The request last sent, decoded.
    [[nodiscard]] std::shared_ptr<data::Message> lastSent() const
    {
        const auto& frame = extension.ws->sent.back();
        return data::decodeMessage(frame.body);
    }
    [[nodiscard]] std::size_t sentCount() const { return extension.ws->sent.size(); }
    [[nodiscard]] int lastSeq() const { return extension.ws->sent.back().seq; }

    void reply(int seq, const data::Message& message)
    {
        ws().deliver(seq, message.cmd(), data::encodeMessage(message));
        drain.drainPending();
    }
    void replyToLast(const data::Message& message) { reply(lastSeq(), message); }

    engine::FrameLoop loop;
};

} // namespace vesk::testing
