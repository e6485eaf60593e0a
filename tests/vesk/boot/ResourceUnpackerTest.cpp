/*
 * Runs a ResourceUnpacker against a fake unpacking context and checks its alerts, its progress
 * bar, the stored version and the idle mode. A test makes the view, answers the Wi-Fi alert to
 * start the first pack, then sends reports as code and level pairs and advances the juggler past
 * the delay between packs. A pack's version is stored after that delay, not at its finished
 * report. The last test needs none of this and checks the table from report to alert text
 * directly.
 */
#include "vesk/boot/ResourceUnpacker.hpp"

#include "support/RecordingAlerts.hpp"
#include "vesk/net/ClientStack.hpp"

#include "engine/app/Application.hpp"
#include "engine/display/GlTestContext.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/ui/ProgressBar.hpp"

#include <gtest/gtest.h>

namespace vesk::boot {
namespace {

class ResourceUnpackerTest : public ::testing::Test {
protected:
    ResourceUnpackerTest()
    {
        application.setExitHandler([this] { ++exits; });
        // Handed to the view directly and not installed globally. The pointers lead to fixture
        // members, which outlive the view a test holds in a local variable.
        services = {&application, &alerts, &juggler, &stack.bridge, &stack.config, "/res", {}};
    }

    std::shared_ptr<ResourceUnpacker> make(std::vector<std::string> urls)
    {
        auto view = std::make_shared<ResourceUnpacker>(std::move(urls), nullptr, services);
        // Added after construction, so a test sees completions from the moment make() returns.
        completions =
            view->addEventListener(ResourceUnpacker::COMPLETE, [this](engine::Event&) { ++completed; });
        return view;
    }
    testing::FakeResunpackContext& unpacker() { return *stack.extension.resunpack; }
    // Drains after the report, so the view has handled it when this returns.
    void report(const std::string& code, const std::string& level)
    {
        unpacker().report(code, level);
        stack.drain.drainPending();
    }
    // Takes the current pack to its end: the finished report, then the delay after which the
    // version is stored and the next pack starts or the view completes.
    void finish()
    {
        report("RESUNPACK_FINISHED", "0");
        juggler.advanceTime(ResourceUnpacker::NEXT_PACK_DELAY);
    }

    testing::ClientStack stack;
    testing::TempDirectory directory{"vesk-unpacker"};
    engine::Application application{{"1.0.0", directory.path(), directory.path()}};
    testing::RecordingAlerts alerts;
    engine::Juggler juggler;
    BootServices services;
    engine::ListenerHandle completions;
    int completed = 0;
    int exits = 0;
};

TEST_F(ResourceUnpackerTest, TwoDiffsAfterOneWifiAlertStoreEachVersionInTurn)
{
    const auto view = make({"http://h/000005.diff", "http://h/000006.diff"});
    ASSERT_EQ(alerts.alerts.size(), 1U);
    EXPECT_EQ(alerts.alerts[0].title, "Warning");
    EXPECT_EQ(alerts.alerts[0].message, ResourceUnpacker::WIFI_MESSAGE);
    // Nothing is fetched until the Wi-Fi alert is answered.
    EXPECT_TRUE(unpacker().starts.empty());
    EXPECT_FALSE(view->progressBar().visible());

    alerts.press("続行する");
    ASSERT_EQ(unpacker().starts.size(), 1U);
    EXPECT_EQ(unpacker().starts[0].url, "http://h/000005.diff");
    EXPECT_EQ(unpacker().starts[0].baseDir, "/res");
    EXPECT_EQ(application.systemIdleMode(), "keepAwake");

    // A total of 4 or less keeps the maximum.
    report("RESUNPACK_PROGRESS_TOTAL", "3");
    EXPECT_TRUE(view->progressBar().visible());
    EXPECT_EQ(view->progressBar().maximum(), 4);
    report("RESUNPACK_PROGRESS", "2");
    // A level that is not a number leaves the bar at its last value, 2.
    report("RESUNPACK_PROGRESS", "x");
    EXPECT_EQ(view->progressBar().value(), 2);
    report("RESUNPACK_FINISHED", "0");
    EXPECT_EQ(application.systemIdleMode(), "normal");
    // The job is ended at the finished report, while the stored version still stands at -1 until
    // the delay has passed.
    EXPECT_EQ(unpacker().ends, std::vector<std::uint64_t>{1});
    EXPECT_EQ(stack.config.getResVersion(), -1);
    juggler.advanceTime(ResourceUnpacker::NEXT_PACK_DELAY);
    // A diff is named after the version it starts from: 000005.diff leads to 6 and 000006.diff to
    // 7. A full pack is named after the version it brings, as 000007.pack stores 7.
    EXPECT_EQ(stack.config.getResVersion(), 6);

    ASSERT_EQ(unpacker().starts.size(), 2U);
    EXPECT_EQ(unpacker().starts[1].url, "http://h/000006.diff");
    EXPECT_NE(unpacker().starts[1].job, unpacker().starts[0].job);
    // Between packs the bar is hidden and set back to 0; it was the total of the first pack that
    // showed it.
    EXPECT_FALSE(view->progressBar().visible());
    EXPECT_EQ(view->progressBar().value(), 0);
    report("RESUNPACK_PROGRESS_TOTAL", "1000");
    EXPECT_EQ(view->progressBar().maximum(), 1000);
    EXPECT_EQ(completed, 0);
    finish();
    EXPECT_EQ(stack.config.getResVersion(), 7);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(view->disposed());
    // Still the one alert from the start: the second pack does not ask about Wi-Fi again.
    EXPECT_EQ(alerts.alerts.size(), 1U);
    // Unregistered: a late report reaches nobody.
    report("RESUNPACK_PROGRESS", "5");
    EXPECT_EQ(exits, 0);
}

TEST_F(ResourceUnpackerTest, TheBarFillsAsMuchOfItsWidthAsThePackHasArrived)
{
    // Declared first, so it exists before anything is drawn and outlives the stage and the view.
    engine::testing::GlTestContext gl;
    const auto stage = std::make_shared<engine::Stage>();
    const auto view = make({"http://h/000005.pack"});
    stage->addChild(view);
    alerts.press("続行する");
    report("RESUNPACK_PROGRESS_TOTAL", "1000");
    const auto& bar = view->progressBar();

    // The empty bar's colour is the track's; the fill is every other pixel of the bar's middle row.
    const engine::Pixels empty = gl.renderer->snapshotStage(*stage);
    const int left = static_cast<int>(bar.x());
    const int width = static_cast<int>(ResourceUnpacker::BAR_WIDTH);
    // The middle row keeps clear of the bar's upper and lower edges.
    const int row = static_cast<int>(bar.y() + bar.actualHeight() / 2);
    const auto colourAt = [row](const engine::Pixels& pixels, int x) {
        const auto p = engine::testing::pixelAt(pixels, x, row);
        return std::vector<std::uint8_t>(p.begin(), p.end());
    };
    // Sampled in the middle of the empty bar, so the test needs no fixed colour value.
    const auto track = colourAt(empty, left + width / 2);
    const auto filled = [&](const engine::Pixels& pixels) {
        int count = 0;
        // Checks each pixel across the bar's width and counts those that differ from the track.
        for (int x = left; x < left + width; ++x) {
            count += colourAt(pixels, x) != track ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(filled(empty), 0);
    // Half of the 1000 bytes gives 250 pixels and all of them 500, the full width. Going back to 0
    // last shows that the bar also shrinks.
    for (const auto& [bytes, expected] : {std::pair{"500", 250}, std::pair{"1000", 500}, std::pair{"0", 0}}) {
        report("RESUNPACK_PROGRESS", bytes);
        // One pixel of tolerance allows for rounding at the edge of the fill.
        EXPECT_NEAR(filled(gl.renderer->snapshotStage(*stage)), expected, 1) << bytes << " of 1000 bytes";
    }
}

TEST_F(ResourceUnpackerTest, RetryRestartsTheSamePackWithANewHandleAndKeepsTheVersion)
{
    stack.config.setResVersion(5);
    const auto view = make({"http://h/000005.diff"});
    alerts.press("続行する");
    report("RESUNPACK_DOWNLOAD_ERROR", "28");
    // The device may sleep again while the alert waits; the retry sets keepAwake once more.
    EXPECT_EQ(application.systemIdleMode(), "normal");
    ASSERT_EQ(alerts.alerts.size(), 2U);
    EXPECT_EQ(alerts.alerts[1].title, "Notice");
    // The single button is the retry. The view stays visible behind this alert, unlike behind the
    // error alerts that end in an exit.
    EXPECT_EQ(alerts.alerts[1].labels(), std::vector<std::string>{"再度実行する"});
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(stack.config.getResVersion(), 5);

    alerts.press("再度実行する");
    ASSERT_EQ(unpacker().starts.size(), 2U);
    EXPECT_EQ(unpacker().starts[1].url, "http://h/000005.diff");
    // A retry is a new job for the same address, not a continuation of the failed one.
    EXPECT_NE(unpacker().starts[1].job, unpacker().starts[0].job);
    EXPECT_EQ(application.systemIdleMode(), "keepAwake");
    finish();
    // The stored 5 survived the failure and moves to 6 once the second attempt is through.
    EXPECT_EQ(stack.config.getResVersion(), 6);
    EXPECT_EQ(completed, 1);
}

TEST_F(ResourceUnpackerTest, ErrorAlertsHideTheViewAndExitWhenClosed)
{
    const auto view = make({"http://h/000007.pack"});
    alerts.press("続行する");
    report("RESUNPACK_PROGRESS_TOTAL", "10");
    report("RESUNPACK_HTTP_STATUS_CODE", "404");
    EXPECT_EQ(application.systemIdleMode(), "normal");
    EXPECT_EQ(unpacker().ends.size(), 1U);
    ASSERT_EQ(alerts.alerts.size(), 2U);
    EXPECT_EQ(alerts.alerts[1].title, "Error");
    EXPECT_EQ(alerts.alerts[1].message, "致命的なダウンロードエラーが発生しました。\n\nHTTPコード: 404");
    EXPECT_FALSE(view->visible());
    // The alert alone does not exit; pressing its button does.
    EXPECT_EQ(exits, 0);
    alerts.press("終了する");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(stack.config.getResVersion(), -1);
    EXPECT_EQ(completed, 0);
}

// A plain TEST, since failureOf is called on the class with the two strings and needs no view or
// services.
TEST(ResourceUnpackerFailureTest, EachTerminalReportGetsItsAlert)
{
    struct Case {
        const char* code;
        const char* level;
        bool retry;
        const char* message;
    };
    // The level decides as well as the code. Status 500 blames the server while 404 is fatal, and
    // parse levels 3 and 4 suggest full storage while 5 is fatal. A code outside the known ones
    // gets the text for unknown errors, and the download error is the one row that offers a retry.
    const Case cases[] = {
        {"RESUNPACK_HTTP_STATUS_CODE", "500", false,
         "ダウンロードサーバでエラーが発生しました。\n\nHTTPコード: 500"},
        {"RESUNPACK_HTTP_STATUS_CODE", "404", false,
         "致命的なダウンロードエラーが発生しました。\n\nHTTPコード: 404"},
        {"RESUNPACK_DOWNLOAD_ERROR", "28", true,
         "ダウンロード中にネットワークエラーが失敗しました。ネットワークに接続されていることを確認してくださ"
         "い。\n\n"
         "エラーコード: RESUNPACK_DOWNLOAD_ERROR 28"},
        {"RESUNPACK_PARSE_ERROR", "3", false,
         "ダウンロード中にエラーが発生しました。ストレージ容量が足りない可能性があります。\n\nエラーコード: "
         "RESUNPACK_PARSE_ERROR 3"},
        {"RESUNPACK_PARSE_ERROR", "4", false,
         "ダウンロード中にエラーが発生しました。ストレージ容量が足りない可能性があります。\n\nエラーコード: "
         "RESUNPACK_PARSE_ERROR 4"},
        {"RESUNPACK_PARSE_ERROR", "5", false,
         "致命的なダウンロードエラーが発生しました。\n\nエラーコード: RESUNPACK_PARSE_ERROR 5"},
        {"RESUNPACK_STREAM_SHORT_ERROR", "0", false,
         "致命的なダウンロードエラーが発生しました。\n\nエラーコード: RESUNPACK_STREAM_SHORT_ERROR 0"},
        {"RESUNPACK_INIT_ERROR", "2", false,
         "致命的なダウンロードエラーが発生しました。\n\nエラーコード: RESUNPACK_INIT_ERROR 2"},
        {"SOMETHING_ELSE", "9", false,
         "不明なダウンロードエラーが発生しました。\n\nエラーコード: SOMETHING_ELSE 9"},
    };
    for (const auto& c : cases) {
        const auto failure = ResourceUnpacker::failureOf(c.code, c.level);
        EXPECT_EQ(failure.retry, c.retry) << c.code << " " << c.level;
        EXPECT_EQ(failure.message, c.message) << c.code << " " << c.level;
    }
}

} // namespace
} // namespace vesk::boot
