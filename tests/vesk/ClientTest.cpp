#include "vesk/Client.hpp"

#include "support/RecordingAlerts.hpp"
#include "support/RecordingHitSender.hpp"
#include "support/TempDirectory.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/loading/LoadingLayer.hpp"

#include "native/nativeutil/NativeUtilExtension.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace vesk {
namespace {

external::LogSink quiet()
{
    return [](const std::string&) {};
}

// A headless client on empty folders, with its own bridge, drain and alerts.
class ClientTest : public ::testing::Test {
protected:
    [[nodiscard]] Client::Options options()
    {
        Client::Options options;
        options.window = {.width = 640, .height = 1136, .headless = true};
        options.application = {.version = Vesk::appVersion(),
                               .dataDirectory = directory_.path() / "data",
                               .applicationDirectory = directory_.path() / "app"};
        options.bridge = &bridge_;
        options.drain = &drain_;
        options.alerts = &alerts_;
        options.hitSender = std::make_shared<testing::RecordingHitSender>();
        options.clientIdStore = std::make_shared<testing::MemoryClientIdStore>();
        options.log = quiet();
        return options;
    }

private:
    const testing::TempDirectory directory_{"client"};
    external::StatusDrain drain_{quiet()};
    native::NativeUtilExtension extension_{drain_.queue()};
    external::NativeUtil bridge_{extension_, drain_, quiet()};
    testing::RecordingAlerts alerts_;
};

// Fills a large texture each time it is drawn, so that uploads are most of the frame.
class UploadingObject : public engine::DisplayObject {
public:
    [[nodiscard]] engine::Rectangle localBounds() const override { return {0, 0, 1, 1}; }
    void render(engine::Renderer& renderer) override
    {
        constexpr int SIZE = 1024;
        const std::vector<std::uint8_t> pixels(std::size_t{SIZE} * SIZE * 4, 0x80);
        for (int i = 0; i < 4; ++i) {
            engine::ConcreteTexture::create(renderer, SIZE, SIZE, 1, false)->uploadBgra(pixels);
        }
    }
};

TEST_F(ClientTest, LeavesNoServiceBehindThatPointsIntoIt)
{
    {
        Client client(options());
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

TEST_F(ClientTest, CountsTextureUploadsInTheRendererTimeOnceWhereverTheyAreMade)
{
    Client client(options());
    client.stage()->addChild(std::make_shared<UploadingObject>());
    const auto before = client.rendererTime();
    const auto texturesBefore = client.renderer().textureTime();
    const auto started = std::chrono::steady_clock::now();
    client.loop().step();
    const auto wall = std::chrono::steady_clock::now() - started;
    const auto uploads = client.renderer().textureTime() - texturesBefore;
    EXPECT_GT(uploads.count(), 0);
    EXPECT_GE(client.rendererTime() - before, uploads);
    // Counted twice, the uploads made while drawing would exceed the frame's own wall time.
    EXPECT_LE(client.rendererTime() - before, wall);

    // Made outside the drawing, as the asset loaders make them.
    const auto outside = client.rendererTime();
    const std::vector<std::uint8_t> pixels(std::size_t{64} * 64 * 4);
    engine::ConcreteTexture::create(client.renderer(), 64, 64, 1, false)->uploadBgra(pixels);
    EXPECT_GT(client.rendererTime(), outside);
}

} // namespace
} // namespace vesk
