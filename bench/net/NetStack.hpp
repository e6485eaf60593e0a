/*
 * Builds a whole client network stack in one object, so that a benchmark can feed it messages
 * without a network. The benchmark sets the frame of the ws context and reports through that
 * context onto the drain's queue; the report is handled when the queue is drained. The extension
 * hands the bridge its contexts and keeps plain pointers to the loader and ws ones for the
 * benchmark to reach. The hub keeps nothing but the configuration cache and logging goes to an
 * empty sink, so neither adds storage or output to the measured work.
 */
#pragma once
// The client's network stack over scripted native contexts, for the channel and configuration
// benchmarks: a "ws" context whose messages come from a fixed frame, an in-memory store and hub.

#include "vesk/external/FakeNativeUtilExtension.hpp"
#include "vesk/platform/FakePlatformContexts.hpp"

#include "vesk/external/NativeUtil.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/IHubState.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/platform/PlatformUtil.hpp"

#include "engine/app/FrameLoop.hpp"

#include <filesystem>

namespace vesk::bench {

class NullHub final : public net::IHubState {
public:
    void storeLoginData(double, const std::string&, double) override {}
    void replaceProfile(const data::CmdGetPlayerInfoResp&) override {}
    void replaceStatus(const data::CmddUserStatus&) override {}
    void replaceFormation(const data::CmdGetCharacterListResp&) override {}
    const net::ConfigCache& configCache() const override { return cache; }
    // Moves into the same member that configCache() refers to, so a reference taken earlier then
    // shows the new contents.
    void setConfigCache(net::ConfigCache replacement) override { cache = std::move(replacement); }
    std::string appVersion() const override { return "1.0.0"; }
    net::ConfigCache cache;
};

// Every received message is a copy of one fixed frame, written into the record's own buffer.
class FixedFrameWsContext final : public native::ws::IWsContext {
public:
    explicit FixedFrameWsContext(native::StatusQueue& reports) : reports_(reports) {}
    int wsInit(const native::ws::Uiid&, const native::ws::WsTarget&, std::span<const std::uint8_t>) override
    {
        return 0;
    }
    int wsSend(std::int32_t, std::int32_t, std::span<const std::uint8_t>) override { return 0; }
    int wsRecv(int, native::ws::Frame& out) override
    {
        out.seq = frame.seq;
        out.no = frame.no;
        // Copied, not moved, since the same frame must serve the next receive; assign() reuses the
        // capacity out.body already has, so a record used again needs no allocation for a body of
        // the same size.
        out.body.assign(frame.body.begin(), frame.body.end());
        return 0;
    }
    int wsReconnect() override { return 0; }
    int wsClose() override { return 0; }
    void wsDestroy() override {}
    // Only queues the status. ReceiveBench relies on this to queue 256 reports untimed and then
    // time their handling one by one.
    void report(const std::string& code, const std::string& level = "1")
    {
        reports_.push({native::ws::CONTEXT_NAME, code, level});
    }

    native::ws::Frame frame;

private:
    native::StatusQueue& reports_;
};

// The native extension of the benchmarks: fake sync and loader contexts, and a ws context of
// the given kind, made on the reports queue.
template <class WsContext>
class BenchExtension final : public native::INativeUtilExtension {
public:
    explicit BenchExtension(native::StatusQueue& reports) : reports_(reports) {}
    std::unique_ptr<native::ISyncFuncContext> openSyncFunc() override
    {
        return std::make_unique<testing::FakeSyncFuncContext>();
    }
    std::unique_ptr<native::IAsyncLoaderContext> openAsyncLoader() override
    {
        auto context = std::make_unique<testing::FakeAsyncLoaderContext>(reports_);
        loader = context.get();
        return context;
    }
    std::unique_ptr<native::ws::IWsContext> openWs() override
    {
        auto context = std::make_unique<WsContext>(reports_);
        // Taken before the return hands ownership to the caller: the pointer is valid only while
        // that context lives, and a second opening points it at the newer one.
        ws = context.get();
        return context;
    }
    std::unique_ptr<native::IResunpackContext> openResunpack() override { return nullptr; }

    testing::FakeAsyncLoaderContext* loader = nullptr;
    WsContext* ws = nullptr;

private:
    native::StatusQueue& reports_;
};

// Members are built in the order declared and destroyed in reverse, so each must stay below those
// it is built from: the extension takes the drain's queue, the bridge takes both, and the client,
// last, is destroyed first.
struct NetStack {
    // The lambda after the stall timeout returns a constant 0.0, so whatever the client measures
    // with it never grows, however long a benchmark runs.
    NetStack()
        : platform(platform::PlatformUtil::System::Linux, makePlatform(), {}, drain, quiet()),
          config({bridge, platform, hub, std::filesystem::path(), std::filesystem::path(), std::string("d"),
                  quiet()}),
          client({bridge, config, hub, serverEvent, loop, net::WsClient::STALL_TIMEOUT_SECONDS,
                  [] { return 0.0; }, quiet()})
    {
        (void)bridge.asyncLoaderInit(4);
    }
    static std::unique_ptr<native::IPlatformContext> makePlatform()
    {
        auto context = std::make_unique<testing::FakePlatformContext>();
        context->uiid = "0123ABCD-0000-4000-8000-00000000000F";
        return context;
    }
    static external::LogSink quiet()
    {
        return [](const std::string&) {};
    }

    external::StatusDrain drain{quiet()};
    BenchExtension<FixedFrameWsContext> extension{drain.queue()};
    external::NativeUtil bridge{extension, drain, quiet()};
    platform::PlatformUtil platform;
    NullHub hub;
    net::ClientConfig config;
    net::ServerEvent serverEvent{hub};
    engine::FrameLoop loop;
    net::WsClient client;
};

} // namespace vesk::bench
