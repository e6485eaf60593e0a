/*
 * Runs NativeUtil on the real extension, with files and HTTP responses loaded by worker threads
 * and delivered while the frame loop steps. A test sets the number of workers, starts loads
 * through load, and calls stepUntil to step frames until their completion listeners have stored
 * enough results. Results are kept by path, so the order in which workers finish doesn't matter to
 * the checks. The synchronous helpers are called directly, without workers or frames.
 */
#include "vesk/external/NativeUtil.hpp"

#include "vesk/io/NativeConstants.hpp"

#include "engine/app/FrameLoop.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "native/nativeutil/JpegFixture.hpp"
#include "native/support/LoopbackHttpServer.hpp"
#include "native/support/WriteFile.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace vesk::external {
namespace {

namespace fs = std::filesystem;
using io::NativeConstants;
using vesk::testing::writeFile;

// Real loads on the real extension's workers, delivered by the frame loop's drain.
class NativeUtilLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        // File loads use names relative to this directory, so "q.xmlz" finds the file written as
        // dir / "q.xmlz".
        bridge.setDocumentPath(dir.string());
    }

    // Results are keyed by path: loading one path twice in a test would leave one entry, and
    // stepUntil(2) would run into its deadline. The tests drop the returned pointer, so a running
    // load can't depend on the caller holding it.
    std::shared_ptr<AsyncLoader> load(const std::string& path, int type, native::LoadOptions options = {})
    {
        auto loader = std::make_shared<AsyncLoader>(bridge);
        // Registered before load() so that no completion can be missed.
        loader->addEventListener(AsyncLoaderEvent::COMPLETE, [this, path](engine::Event& event) {
            // Moves the data out of the event, which spares a copy of the whole content.
            results[path] = std::move(*AsyncLoaderEvent::from(event)->loadData());
            order.push_back(path);
        });
        loader->load(path, type, options);
        return loader;
    }

    // Steps frames until count loads completed; the workers run in real time, so the wait is
    // bounded by a deadline rather than a frame count.
    void stepUntil(std::size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (results.size() < count && std::chrono::steady_clock::now() < deadline) {
            loop.step();
        }
        ASSERT_EQ(results.size(), count);
    }

    vesk::testing::TempDirectory tmp{"vesk-bridge"};
    // Refers into tmp, which therefore has to be declared first.
    const fs::path& dir = tmp.path();
    StatusDrain drain;
    // Reports go into the drain's queue, so drain is declared before the extension and outlives
    // it. The one-second low-speed limit makes a stalled transfer fail well within the 20 seconds
    // of stepUntil.
    native::NativeUtilExtension extension{drain.queue(),
                                          {.connectTimeoutSeconds = 5, .lowSpeedTimeSeconds = 1}};
    NativeUtil bridge{extension, drain};
    engine::FrameLoop loop;
    engine::Subscription hook = drain.attach(loop);
    std::map<std::string, AsyncLoaderEventData> results;
    std::vector<std::string> order;
};

TEST_F(NativeUtilLoadTest, FilesOfEachTypeArriveThroughFourWorkers)
{
    ASSERT_EQ(bridge.asyncLoaderInit(4), 0);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><map>" + std::string(3000, 'm') + "</map>";
    writeFile(dir / "q.xmlz", native::ZContainer::write(native::Bytes(xml.begin(), xml.end())));
    // Three pixels of four bytes. Alpha 128 and 0 would expose premultiplied output: the first
    // pixel's 255 would become 128 and the last one's would become 0.
    const native::Bytes pixels{255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 0};
    writeFile(dir / "c.rqz", native::RqzContainer::write(pixels, 3, 1, 2.0F));
    writeFile(dir / "g.jpg", vesk::testing::gradientJpeg(48, 32));
    for (const auto& [path, type] :
         std::vector<std::pair<std::string, int>>{{"q.xmlz", NativeConstants::FILE_TYPE_COMPRESSED},
                                                  {"c.rqz", NativeConstants::FILE_TYPE_RQZ},
                                                  {"g.jpg", NativeConstants::FILE_TYPE_JPEG},
                                                  {"missing.png", NativeConstants::FILE_TYPE_RAW}}) {
        (void)load(path, type);
    }
    stepUntil(4);
    EXPECT_EQ(bridge.runningLoads(), 0U);

    const auto& plain = results.at("q.xmlz");
    EXPECT_EQ(plain.errorNumber, 0);
    EXPECT_EQ(std::string(plain.data->begin(), plain.data->end()), xml);

    const auto& image = results.at("c.rqz");
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.scale, 2.0);
    EXPECT_EQ(*image.data, pixels) << "straight alpha kept";

    const auto& photo = results.at("g.jpg");
    ASSERT_EQ(photo.data->size(), 48U * 32U * 4U);
    const auto rgb = vesk::testing::gradientRgb(48, 32);
    int worst = 0;
    for (std::size_t i = 0; i < 48U * 32U; ++i) {
        for (int c = 0; c < 3; ++c) {
            // The loaded pixels hold the colours in reverse order: for i = 1 and c = 0, byte 4 is
            // compared with rgb[5]. The fourth byte of each pixel isn't checked.
            worst = std::max(worst, std::abs((*photo.data)[i * 4 + c] - rgb[i * 3 + 2 - c]));
        }
    }
    // JPEG is lossy, so each channel may differ by up to 12 from the source gradient.
    EXPECT_LE(worst, 12);

    const auto& missing = results.at("missing.png");
    EXPECT_NE(missing.errorNumber, 0);
    EXPECT_FALSE(missing.data.has_value());
}

TEST_F(NativeUtilLoadTest, AQueuedHttpLoadStillSendsItsEtag)
{
    vesk::testing::LoopbackHttpServer server;
    // This route never completes its answer, which keeps the only worker busy while the second
    // load waits.
    server.route("/stall", {200, "", std::nullopt, true});
    server.route("/config", {200, "body", "\"tag-1\"", false});
    ASSERT_EQ(bridge.asyncLoaderInit(1), 0);
    (void)load(server.url("/stall"), NativeConstants::FILE_TYPE_HTTP_RAW);
    (void)load(server.url("/config"), NativeConstants::FILE_TYPE_HTTP_RAW, {.etag = "\"tag-1\""});
    EXPECT_EQ(bridge.waitingLoads(), 1U);
    stepUntil(2);
    EXPECT_EQ(results.at(server.url("/stall")).errorNumber, 28);
    EXPECT_EQ(results.at(server.url("/stall")).cerrtype, 1);
    const auto& config = results.at(server.url("/config"));
    EXPECT_EQ(config.errorNumber, 0);
    // The tag sent matches the route's tag, so the server answers 304 in place of the body, and
    // that doesn't count as a load error.
    EXPECT_EQ(config.httpStatus, 304);
    // Shows that the options given to load() were kept while the request waited for the worker.
    EXPECT_EQ(server.lastHeader("/config", "if-none-match"), "\"tag-1\"");
}

TEST_F(NativeUtilLoadTest, SyncHelpersWorkOnTheCallersBuffer)
{
    const std::string text = "scenario";
    native::Bytes data = native::ZContainer::write(native::Bytes(text.begin(), text.end()));
    // Offset 4 skips the container's header and 8 is the plain length; the buffer that held the
    // packed bytes holds the text afterwards.
    EXPECT_EQ(bridge.lz4uncompressSync(data, 4, static_cast<std::uint32_t>(text.size())), 0);
    EXPECT_EQ(std::string(data.begin(), data.end()), text);
    const native::Bytes abc{'x', 'a', 'b', 'c'};
    // Offset 1 skips the 'x', so the hash covers "abc" alone.
    EXPECT_EQ(bridge.xxhash32Sync(abc, 1), 0x32D153FFU);
}

} // namespace
} // namespace vesk::external
