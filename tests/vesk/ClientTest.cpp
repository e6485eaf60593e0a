#include "vesk/Client.hpp"

#include "support/RecordingAlerts.hpp"
#include "support/RecordingHitSender.hpp"
#include "support/TempDirectory.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/loading/LoadingLayer.hpp"

#include "native/nativeutil/NativeUtilExtension.hpp"

#include <gtest/gtest.h>

namespace vesk {
namespace {

external::LogSink quiet()
{
    return [](const std::string&) {};
}

TEST(ClientTest, LeavesNoServiceBehindThatPointsIntoIt)
{
    const testing::TempDirectory directory("client");
    external::StatusDrain drain{quiet()};
    native::NativeUtilExtension extension{drain.queue()};
    external::NativeUtil bridge{extension, drain, quiet()};
    testing::RecordingAlerts alerts;
    {
        Client::Options options;
        options.window = {.width = 640, .height = 1136, .headless = true};
        options.application = {.version = Vesk::appVersion(),
                               .dataDirectory = directory.path() / "data",
                               .applicationDirectory = directory.path() / "app"};
        options.bridge = &bridge;
        options.drain = &drain;
        options.alerts = &alerts;
        options.hitSender = std::make_shared<testing::RecordingHitSender>();
        options.clientIdStore = std::make_shared<testing::MemoryClientIdStore>();
        options.log = quiet();
        Client client(std::move(options));
        client.loop().step();
    }
    // The loading layer's static calls must not reach the gone client's scheduler or renderer.
    bool called = false;
    loading::LoadingLayer::load([&called](const loading::LoadingLayer::Bundle& bundle) {
        called = true;
        EXPECT_EQ(bundle, nullptr);
    });
    EXPECT_TRUE(called);
}

} // namespace
} // namespace vesk
