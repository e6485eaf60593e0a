/*
 * Throws errors inside a running frame loop and follows them through the application's
 * uncaught-error hooks to an analytics hit and an alert. The fixture's install connects Tracker
 * and ErrorReporter to the application and the application to the loop; throwFromScheduledCall
 * then lets a delayed call throw while frames run. The tests read the recorded hits, alerts and
 * clipboard. Tracker and ErrorReporter keep static state, so TearDown resets both.
 */
#include "vesk/errors/DescribedError.hpp"
#include "vesk/errors/ErrorReporter.hpp"
#include "vesk/metrics/Tracker.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/display/Juggler.hpp"

#include "support/RecordingAlerts.hpp"
#include "support/RecordingHitSender.hpp"
#include "support/ReportDecoding.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

namespace vesk::errors {
namespace {

using Labels = std::vector<std::string>;

// Notes how many analytics hits had gone out when each alert opened.
class OrderedAlerts : public testing::RecordingAlerts {
public:
    explicit OrderedAlerts(const testing::RecordingHitSender& sender) : sender_(sender) {}
    void showAlert(const std::string& message, const std::string& title,
                   std::vector<AlertButton> buttons) override
    {
        // Counted before the alert is recorded, so entry i tells how many hits preceded alert i.
        hitsAtOpen.push_back(sender_.hits.size());
        RecordingAlerts::showAlert(message, title, std::move(buttons));
    }
    std::vector<std::size_t> hitsAtOpen;

private:
    const testing::RecordingHitSender& sender_;
};

// A headless run: the frame loop drives the scheduler, and what its callbacks throw goes to
// the application's uncaught-error hook.
class UncaughtErrorTest : public ::testing::Test {
protected:
    void install(const std::string& trackingId)
    {
        metrics::Tracker::reset();
        metrics::Tracker::setServices({{}, sender, nullptr, ""});
        // The id has to be set before the tracker hook is requested, because an empty id yields an
        // inactive subscription.
        metrics::Tracker::setTrackingId(trackingId);
        // Tracker's hook goes in ahead of the alert hook; the tests expect the hit to be out by
        // the time the alert opens.
        trackerHook = metrics::Tracker::initGlobalErrorReport(app);
        alertHook = ErrorReporter::initGlobalErrorReport(app, alerts);
        loop.setUncaughtErrorHandler(app.uncaughtErrorSink());
    }
    void TearDown() override
    {
        metrics::Tracker::reset();
        ErrorReporter::clearServices();
    }

    template <typename Throw>
    void throwFromScheduledCall(Throw&& doThrow)
    {
        // The delay makes the throw happen inside a frame, not in the test body; 60 frames have to
        // cover the 0.5 seconds.
        juggler.delayCall(std::forward<Throw>(doThrow), 0.5);
        loop.runFrames(60);
    }

    std::string clipboardReport() { return testing::decodeReport(app.clipboard().text().value_or("")); }

    testing::TempDirectory directory;
    engine::Application app{{"1.0.0", directory.path(), directory.path()}};
    engine::FrameLoop loop;
    engine::Juggler juggler;
    // Declared after loop and juggler, which the listener uses, so it is destroyed before them.
    engine::Subscription frames = loop.addFrameListener([this](double dt) { juggler.advanceTime(dt); });
    std::shared_ptr<testing::RecordingHitSender> sender = std::make_shared<testing::RecordingHitSender>();
    // Binds to *sender, so sender must be declared, and thus initialised, first.
    OrderedAlerts alerts{*sender};
    // Both hooks come last so that they are destroyed before the application, sender and alerts
    // they work with.
    engine::Subscription trackerHook;
    engine::Subscription alertHook;
};

TEST_F(UncaughtErrorTest, DescribedErrorsShowTheirOwnAlert)
{
    install("UA-1-1");
    // Starts from keep-awake, so the normal mode seen afterwards proves that handling the error
    // reset it.
    app.setSystemIdleMode(engine::Application::IDLE_MODE_KEEP_AWAKE);
    throwFromScheduledCall([] { throw DescribedError("通信に失敗しました", "通信エラー"); });
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(app.systemIdleMode(), engine::Application::IDLE_MODE_NORMAL);
    EXPECT_EQ(alerts.alerts[0].title, "通信エラー");
    EXPECT_EQ(alerts.alerts[0].labels(), Labels{"OK"});

    // A second throw through the same loop shows that the first left the loop and its hooks
    // working.
    throwFromScheduledCall([] { throw DescribedError("m", "Error", "key=REDACTED details"); });
    ASSERT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(alerts.alerts[1].labels(), (Labels{"閉じる", "エラーデータをコピー"}));
    alerts.press("エラーデータをコピー");
    EXPECT_TRUE(alerts.alerts[1].open);
    EXPECT_EQ(clipboardReport(), "key=REDACTED details");
    EXPECT_EQ(alerts.callouts.size(), 1u);
}

TEST_F(UncaughtErrorTest, OtherErrorsAreReportedFirstThenShownWithACopyButton)
{
    install("UA-1-1");
    throwFromScheduledCall([] { throw std::runtime_error("bad state"); });
    ASSERT_EQ(alerts.alerts.size(), 1u);
    ASSERT_EQ(sender->hits.size(), 1u);
    // One alert opened, and one hit had already been sent at that moment.
    EXPECT_EQ(alerts.hitsAtOpen, std::vector<std::size_t>{1});
    EXPECT_EQ(sender->hits[0].get("t"), "exception");
    EXPECT_EQ(sender->hits[0].get("exd"), "Error: bad state");
    EXPECT_EQ(sender->hits[0].get("exf"), "1");

    const auto& alert = alerts.alerts[0];
    EXPECT_EQ(alert.message, ErrorReporter::APPLICATION_ERROR_MESSAGE);
    EXPECT_EQ(alert.labels(), (Labels{"閉じる", "コピー"}));
    alerts.press("コピー");
    EXPECT_FALSE(alerts.alerts[0].open);
    EXPECT_EQ(clipboardReport(), "Error: bad state");
}

TEST_F(UncaughtErrorTest, AThrownTextShowsItsTextInTheReport)
{
    install("UA-1-1");
    // The thrown value is a const char*, not a std::exception, so its text can't come from what().
    throwFromScheduledCall([] { throw "plain failure"; });
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_NE(sender->hits[0].get("exd")->find("plain failure"), std::string::npos);
    alerts.press("コピー");
    EXPECT_NE(clipboardReport().find("plain failure"), std::string::npos);
}

TEST_F(UncaughtErrorTest, WithoutATrackingIdOnlyTheAlertHookIsInstalled)
{
    install("");
    EXPECT_FALSE(trackerHook.active());
    EXPECT_TRUE(alertHook.active());
    throwFromScheduledCall([] { throw std::runtime_error("x"); });
    EXPECT_EQ(alerts.alerts.size(), 1u);
    EXPECT_TRUE(sender->hits.empty());
}

TEST_F(UncaughtErrorTest, AnErrorFromAButtonReachesTheHandlerAgain)
{
    install("UA-1-1");
    // This alert is opened directly and becomes entry 0; its button is what throws.
    DescribedError::show("m", "t", std::nullopt, [] { throw std::runtime_error("from the button"); });
    // Pressing from a scheduled call lets the button's exception leave through the frame loop,
    // which passes it to the hook and opens the second alert.
    juggler.delayCall([this] { alerts.press("OK"); }, 0.1);
    loop.runFrames(30);
    ASSERT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(alerts.alerts[1].message, ErrorReporter::APPLICATION_ERROR_MESSAGE);
}

} // namespace
} // namespace vesk::errors
