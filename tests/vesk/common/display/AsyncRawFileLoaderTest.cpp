/*
 * Loads real files through AsyncRawFileLoader and the native extension, and checks that each
 * request completes once with the right content or with a failure. The tests write raw, compressed
 * and picture files, then call the fixture's load(). That helper steps the frame loop until the
 * completion has arrived, which lets the tests read as if loading were synchronous.
 */
#include "vesk/common/display/AsyncRawFileLoader.hpp"

#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/io/NativeConstants.hpp"

#include "engine/app/FrameLoop.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"
#include "support/SspjResources.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace vesk::common {
namespace {

// The real native loader on its worker threads, its reports drained by the frame loop.
class AsyncRawFileLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path());
        // A fatal failure in SetUp() keeps the test body from running, so no test waits on a
        // loader that did not start.
        ASSERT_EQ(bridge.asyncLoaderInit(4), 0);
    }

    // Loads one file and steps frames until its completion; the workers run in real time, so a
    // deadline bounds the wait.
    std::optional<RawLoadResult> load(const std::string& path, int type)
    {
        std::optional<RawLoadResult> result;
        int calls = 0;
        loader.load(path, type, [&](RawLoadResult&& r) {
            ++calls;
            result = std::move(r);
        });
        // A steady clock is used so that changes to the system time cannot shorten or extend the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!result && std::chrono::steady_clock::now() < deadline) {
            loop.step();
        }
        // Gives a duplicate completion the chance to arrive and show up in calls.
        for (int i = 0; i < 3; ++i) {
            loop.step();
        }
        // After a timeout the result is empty and the expected count is 0; the caller's
        // ASSERT_TRUE then reports the missing result.
        EXPECT_EQ(calls, result ? 1 : 0) << path;
        return result;
    }

    vesk::testing::TempDirectory dir{"vesk-raw-loader"};
    // Declaration order matters: the extension uses the drain's queue, the bridge uses both, and
    // the loader uses the bridge. Destruction runs in reverse, so the hook goes before the loop
    // and the drain it connects.
    external::StatusDrain drain;
    native::NativeUtilExtension extension{drain.queue()};
    external::NativeUtil bridge{extension, drain};
    engine::FrameLoop loop;
    engine::Subscription hook = drain.attach(loop);
    AsyncRawFileLoader loader{bridge};
};

TEST_F(AsyncRawFileLoaderTest, DeliversBytesPlainTextAndPixelsOnce)
{
    const std::string plain = "<root>hello</root>";
    vesk::testing::writeBytes(dir / "raw.bin", "raw bytes");
    const auto z = native::ZContainer::write(
        std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
    vesk::testing::writeBytes(dir / "doc.xmlz", std::string(z.begin(), z.end()));
    std::vector<std::uint8_t> pixels(4 * 2 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The 32 values run from 0 to 31 * 7 = 217. They fit in a byte and are all different, so
        // swapped or shifted bytes are noticed.
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    }
    const auto rqz = native::RqzContainer::write(pixels, 4, 2, 2.0F);
    vesk::testing::writeBytes(dir / "pic.rqz", std::string(rqz.begin(), rqz.end()));

    const auto raw = load((dir / "raw.bin").string(), io::NativeConstants::FILE_TYPE_RAW);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->errorNumber, 0);
    EXPECT_EQ(std::string(raw->data.begin(), raw->data.end()), "raw bytes");

    const auto text = load((dir / "doc.xmlz").string(), io::NativeConstants::FILE_TYPE_COMPRESSED);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->data.begin(), text->data.end()), plain);

    const auto picture = load((dir / "pic.rqz").string(), io::NativeConstants::FILE_TYPE_RQZ);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->scale, 2.0);
    // The form with four iterators also compares the lengths.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), picture->data.begin(), picture->data.end()));
}

TEST_F(AsyncRawFileLoaderTest, AMissingOrDamagedFileCompletesAsAFailure)
{
    // The length is given because the text starts with zero bytes, where a plain C string would
    // end: 4 zeros and the 7 letters of "garbage" make 11.
    vesk::testing::writeBytes(dir / "bad.xmlz", std::string("\x00\x00\x00\x00garbage", 11));
    for (const auto& [file, type] :
         std::vector<std::pair<std::string, int>>{{"missing.bin", io::NativeConstants::FILE_TYPE_RAW},
                                                  {"bad.xmlz", io::NativeConstants::FILE_TYPE_COMPRESSED}}) {
        const auto result = load((dir / file).string(), type);
        ASSERT_TRUE(result) << file;
        // A refusal and an error number both count as failure; the test leaves open which one
        // occurs.
        EXPECT_TRUE(result->refused || result->errorNumber != 0) << file;
        EXPECT_TRUE(result->data.empty()) << file;
    }
}

} // namespace
} // namespace vesk::common
