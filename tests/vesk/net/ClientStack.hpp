/*
 * Builds a working client channel on fakes, so that a test can drive it from the native side and
 * watch what comes out. The base class sets up the log, the status drain, the fake extension and
 * the platform bridge; the derived class adds the hub, the configuration, the frame loop and the
 * channel, each built from objects set up before it, so declaration order matters. A test loads a
 * configuration, initializes the client and reports a handshake, or lets connect do all three, and
 * then answers requests. Helpers that report or reply run the drain before returning, so their
 * effects can be checked right away.
 */
#pragma once
// The client's network stack over scripted native contexts: bridge, platform store, configuration,
// server events and channel, with a recorder of the channel's events and helpers that play the
// server's part.

#include "vesk/external/FakeNativeUtilExtension.hpp"
#include "vesk/net/FakeHub.hpp"
#include "vesk/platform/FakePlatformContexts.hpp"
#include "support/TempDirectory.hpp"

#include "vesk/data/MessageCodec.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/ConfigBody.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/platform/PlatformUtil.hpp"

#include "engine/app/FrameLoop.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

// The opening test expects this to reach the socket as bytes, the first being 0x01 and the last of
// the sixteen 0x0F.
inline constexpr const char* TEST_UIID = "0123ABCD-0000-4000-8000-00000000000F";

// The key is hex text in either letter case: the opening test expects the default to arrive as the
// bytes 0x0A, 0xFF, 0x10.
inline std::string configXml(const std::string& pkey = "0aFF10")
{
    return "<config><app version=\"2.0.1\" "
           "href=\"\"/><respack><base>http://127.0.0.1/packs/</base><versions/>"
           "</respack><ws><host>127.0.0.1</host><port>8765</port><path>/game</path><pkey>" +
           pkey + "</pkey></ws></config>";
}

// Every event of a dispatcher as "type" or "type:detail".
class EventLog {
public:
    // The listeners capture this, so the log must stay at one address while they are registered.
    void watch(engine::EventDispatcher& dispatcher, const std::vector<std::string>& types)
    {
        for (const auto& type : types) {
            handles_.push_back(
                dispatcher.addEventListener(type, [this](engine::Event& event) { record(event); }));
        }
    }
    std::vector<std::string> lines;
    std::vector<std::shared_ptr<data::Message>> errors;

private:
    // An int of 1 gives "NUM_WAITING_RESPONSES_CHANGED:1", an error message gives its command
    // number as in "ERROR:999001", a null message gives "ERROR:null", and an event with neither
    // kind of data gives its bare type.
    void record(engine::Event& event)
    {
        std::string line = event.type();
        if (const auto* count = event.dataAs<int>()) {
            line += ":" + std::to_string(*count);
        } else if (const auto* error = event.dataAs<std::shared_ptr<data::Message>>()) {
            // Null pointers are kept too, so the size of errors counts failures that came without
            // a message as well.
            errors.push_back(*error);
            line += ":" + (*error ? std::to_string((*error)->cmd()) : std::string("null"));
        }
        lines.push_back(line);
    }
    std::vector<engine::ListenerHandle> handles_;
};

// The scripted native side under the client: the status drain, the native utility extension with
// its bridge, and the platform bridge over an in-memory store with the test device id.
class NativeFakes {
public:
    explicit NativeFakes(const char* directoryName)
        : directory(directoryName),
          platform(platform::PlatformUtil::System::Linux, makePlatform(), {}, drain, record())
    {
        (void)bridge.asyncLoaderInit(4);
    }

    FakeWsContext& ws() { return *extension.ws; }
    FakeAsyncLoaderContext& loader() { return *extension.loader; }
    external::LogSink record()
    {
        // The sink captures this, so the object must not move once the sinks have been handed out.
        return [this](const std::string& line) { logged.push_back(line); };
    }

    TempDirectory directory;
    std::vector<std::string> logged;
    // Declared after the log its sink appends to and before the extension, which is built on its
    // queue.
    external::StatusDrain drain{record()};
    FakeNativeUtilExtension extension{drain.queue()};
    external::NativeUtil bridge{extension, drain, record()};
    // Must stay declared before platform: makePlatform sets it while platform is being
    // constructed, and a later declaration would let the nullptr initializer wipe the pointer
    // again.
    FakePlatformContext* store = nullptr;
    platform::PlatformUtil platform;

private:
    std::unique_ptr<native::IPlatformContext> makePlatform()
    {
        auto context = std::make_unique<FakePlatformContext>();
        context->uiid = TEST_UIID;
        // Ownership leaves with the return value, so store only borrows the context and lets a
        // test change the device id afterwards.
        store = context.get();
        return context;
    }
};

class ClientStack : public NativeFakes {
public:
    // The clock is fixed at 1.5e12 milliseconds, so a test can compare a stored login time
    // exactly.
    explicit ClientStack(double stallTimeout = net::WsClient::STALL_TIMEOUT_SECONDS)
        : NativeFakes("vesk-net"), config({bridge, platform, hub, directory / "package", directory / "app",
                                           std::string("d"), record()}),
          client({bridge, config, hub, serverEvent, loop, stallTimeout, [] { return 1.5e12; }, record()})
    {
        channelLog.watch(client,
                         {net::WsClient::INITIALIZED, net::WsClient::NUM_WAITING_RESPONSES_CHANGED,
                          net::WsClient::ERROR, net::WsClient::DISCONNECTED, net::WsClient::RECONNECTED});
    }

    // Writes a file under the temporary directory.
    void writeFile(const std::filesystem::path& relative, const std::string& text)
    {
        const auto file = directory.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement.
        std::ofstream(file, std::ios::binary) << text;
    }

    // Puts the configuration in use as a 200 download would.
    void useConfig(const std::string& xml = configXml())
    {
        config.loadXML("http://127.0.0.1/config.dat");
        native::LoadContent content;
        content.httpStatus = 200;
        const auto body = net::ConfigBody::pack(xml);
        content.data.assign(body.begin(), body.end());
        // The last index is the request that loadXML has just made, so earlier loads in the same
        // test do not get in the way.
        loader().complete(loader().loads.size() - 1, std::move(content));
        drain.drainPending();
    }

    // Configuration, init and a handshake without a player: the channel is connected.
    void connect(const std::string& playerId = "0")
    {
        useConfig();
        client.initialize();
        ws().report("HANDSHAKE_SEND");
        ws().report("HANDSHAKE_PLAYER_ID", playerId);
        drain.drainPending();
        // Only the lines are cleared. The hub still holds the "cache" entry from loading the
        // configuration, and a test that compares the hub's events has to expect it.
        channelLog.lines.clear();
    }

    void reply(int seq, const data::Message& message)
    {
        ws().deliver(seq, message.cmd(), data::encodeMessage(message));
        drain.drainPending();
    }
    // Takes the command number separately because the body need not be a message that can be
    // decoded.
    void replyBytes(int seq, int no, native::ws::Bytes body)
    {
        ws().deliver(seq, no, std::move(body));
        drain.drainPending();
    }
    void report(const std::string& code, const std::string& level = "0")
    {
        ws().report(code, level);
        drain.drainPending();
    }

    FakeHub hub;
    net::ClientConfig config;
    net::ServerEvent serverEvent{hub};
    engine::FrameLoop loop;
    net::WsClient client;
    // Declared last and therefore destroyed first, while the client it listens to still exists.
    EventLog channelLog;
};

} // namespace vesk::testing
