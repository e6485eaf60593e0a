/*
 * Checks how ErrorReporter turns a caught exception into an alert, and the report text that
 * Tracker::makeErrorReport builds and ReportCodec encodes. The fixture installs recording
 * services, its tests throw values through reportThrown, and the assertions read the recorded
 * alerts, clipboard and idle resets. Pressing a recorded button runs the callback attached to it,
 * so a copied report is read back through decodeReport. The error types, makeErrorReport and
 * ReportCodec are tested without the fixture, since they need no services.
 */
#include "vesk/errors/ErrorReporter.hpp"

#include "vesk/errors/DescribedError.hpp"
#include "vesk/errors/MultipleInstanciationError.hpp"
#include "vesk/errors/ReportCodec.hpp"
#include "vesk/errors/StaticClassError.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "engine/app/IllegalOperationError.hpp"

#include "support/RecordingAlerts.hpp"
#include "support/ReportDecoding.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::errors {
namespace {

using metrics::Tracker;

class ErrorReporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::setServices(
            {&alerts, [this](const std::string& text) { clipboard = text; }, [this] { ++idleResets; }});
    }
    // The services are static and refer to alerts and to this fixture, so leaving them set would
    // keep dangling references after the test.
    void TearDown() override { ErrorReporter::clearServices(); }

    // T is deduced by value, so a string literal is thrown as const char* and not as an array or a
    // std::string.
    template <typename T>
    void reportThrown(T value)
    {
        try {
            throw value;
        } catch (...) {
            // std::current_exception() is null outside a handler, so the call has to stay inside
            // the catch block.
            ErrorReporter::handleUncaught(std::current_exception());
        }
    }

    testing::RecordingAlerts alerts;
    std::string clipboard;
    int idleResets = 0;
};

using Labels = std::vector<std::string>;

TEST_F(ErrorReporterTest, DescribedErrorWithoutDescriptionShowsOneOkButton)
{
    reportThrown(DescribedError("購入処理の初期化が完了していません。", "購入"));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "購入処理の初期化が完了していません。");
    EXPECT_EQ(alerts.alerts[0].title, "購入");
    EXPECT_EQ(alerts.alerts[0].labels(), Labels{"OK"});
    EXPECT_EQ(idleResets, 1);

    int called = 0;
    // Opens the alert directly, with nothing thrown; the callback must wait for the press.
    DescribedError::show("m", "t", std::nullopt, [&] { ++called; });
    alerts.press("OK");
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(alerts.alerts.back().open);
}

TEST_F(ErrorReporterTest, DescribedErrorWithDescriptionCopiesAndStaysOpen)
{
    reportThrown(DescribedError("m", "Error", "詳細 detail"));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].labels(), (Labels{"閉じる", "エラーデータをコピー"}));
    alerts.press("エラーデータをコピー");
    EXPECT_TRUE(alerts.alerts[0].open);
    // Only the description is copied; message and title stay out of the report.
    EXPECT_EQ(testing::decodeReport(clipboard), "詳細 detail");
    EXPECT_EQ(alerts.callouts, Labels{"クリップボードにコピーしました。"});
    alerts.press("閉じる");
    EXPECT_FALSE(alerts.alerts[0].open);
}

TEST_F(ErrorReporterTest, OtherErrorsShowTheApplicationErrorWithACopyableReport)
{
    reportThrown(std::runtime_error("boom"));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    const auto& alert = alerts.alerts[0];
    EXPECT_EQ(alert.message, ErrorReporter::APPLICATION_ERROR_MESSAGE);
    EXPECT_EQ(alert.title, "Error");
    EXPECT_EQ(alert.labels(), (Labels{"閉じる", "コピー"}));
    alerts.press("コピー");
    EXPECT_FALSE(alerts.alerts[0].open);
    ASSERT_FALSE(clipboard.empty());
    // The copied text must stay within the Base64 alphabet. The cast matters because std::isalnum
    // is undefined for negative char values.
    EXPECT_TRUE(std::all_of(clipboard.begin(), clipboard.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
    }));
    // A standard exception brings no stack trace, so the report is the "Error: " prefix and what()
    // alone.
    EXPECT_EQ(testing::decodeReport(clipboard), "Error: boom");
}

TEST_F(ErrorReporterTest, AThrownTextShowsItsTextInTheReport)
{
    reportThrown("plain text");
    reportThrown(std::string("owned text"));
    ASSERT_EQ(alerts.alerts.size(), 2u);
    // Both alerts carry the same button label, so the index picks the alert; the second press
    // overwrites the clipboard.
    alerts.press("コピー", 0);
    EXPECT_NE(testing::decodeReport(clipboard).find("plain text"), std::string::npos);
    alerts.press("コピー", 1);
    EXPECT_NE(testing::decodeReport(clipboard).find("owned text"), std::string::npos);
}

TEST_F(ErrorReporterTest, AnOwnErrorsReportNamesItsFramesAndSurvivesTheRoundTrip)
{
    reportThrown(engine::IllegalOperationError("state"));
    alerts.press("コピー");
    const std::string report = testing::decodeReport(clipboard);
    // The alert's report puts frames on new lines. The first frame is the place in this file where
    // the error was made; its line number is left open so that edits above don't break the test.
    EXPECT_TRUE(report.starts_with("IllegalOperationError: state\nErrorReporterTest.cpp:")) << report;
}

TEST(ErrorTypesTest, MessagesAndTextForms)
{
    EXPECT_STREQ(StaticClassError().what(), "Cannot instantiate static class");
    EXPECT_STREQ(MultipleInstanciationError("ClientConfig").what(), "ClientConfig multiple instanciation");
    // Without a name the leading space goes too.
    EXPECT_STREQ(MultipleInstanciationError().what(), "multiple instanciation");
    EXPECT_EQ(DescribedError("m").toString(), "message: m, title: Error, description: null");
    EXPECT_EQ(DescribedError("m", "T", "d").toString(), "message: m, title: T, description: d");
}

// Four frames, of which three are usable: noFile() has neither file nor line, so reports must
// leave it out.
engine::StackTrace threeFrames()
{
    return engine::StackTrace::fromFrames({{"inner()", "/src/a/Inner.cpp", 10},
                                           {"noFile()", "", 0},
                                           {"middle()", "Middle.cpp", 20},
                                           {"outer()", "x/y/Outer.cpp", 30}});
}

TEST(MakeErrorReportTest, FramesWithFileAndLineFollowTheDivider)
{
    engine::Error error("boom");
    error.setStackTrace(threeFrames());
    EXPECT_EQ(Tracker::makeErrorReport(error, "\n"),
              "Error: boom\nInner.cpp:10\nMiddle.cpp:20\nOuter.cpp:30");
    EXPECT_EQ(Tracker::makeErrorReport(error), "Error: boom|Inner.cpp:10|Middle.cpp:20|Outer.cpp:30");
}

TEST(MakeErrorReportTest, UnmatchedMissingAndFailingTraces)
{
    engine::Error error("boom");
    error.setStackTrace(engine::StackTrace::fromFrames({{"f()", "", 0}}));
    // When no frame has a file and line, the trace's own text is appended instead, with no divider
    // before it.
    EXPECT_EQ(Tracker::makeErrorReport(error), "Error: boomf()\n");

    error.setStackTrace({});
    EXPECT_EQ(Tracker::makeErrorReport(error), "Error: boom");

    // The resolver throws once the frames are asked for; the report must drop the trace and not
    // let that exception escape.
    error.setStackTrace(engine::StackTrace::fromResolver(
        []() -> std::vector<engine::StackFrame> { throw std::runtime_error("unreadable"); }));
    EXPECT_EQ(Tracker::makeErrorReport(error), "Error: boom");

    DescribedError described("m", "t", "d");
    described.setStackTrace({});
    EXPECT_EQ(Tracker::makeErrorReport(described), "message: m, title: t, description: d");
    EXPECT_EQ(Tracker::makeErrorReport(std::logic_error("std")), "Error: std");
}

TEST(ReportCodecTest, LargeAndEmptyTextsRoundTrip)
{
    std::string big;
    // The bound is the byte size, not i, so the text ends at 20000 bytes or slightly more and
    // includes multi-byte characters.
    for (int i = 0; big.size() < 20000; ++i) {
        big += "frame " + std::to_string(i) + " エラー|";
    }
    EXPECT_EQ(testing::decodeReport(ReportCodec::encode(big)), big);
    EXPECT_EQ(testing::decodeReport(ReportCodec::encode("")), "");
    // Two bytes give 16 bits, 010011 010110 0001, padded with two zero bits to the indexes 19, 22
    // and 4: T, W, E, then one '='.
    const std::uint8_t man[] = {'M', 'a'};
    EXPECT_EQ(ReportCodec::toBase64(man), "TWE=");
}

} // namespace
} // namespace vesk::errors
