/*
 * Tests the tracker together with its real HTTP sender and its stored client id. Tracker calls
 * build a hit, which goes to the sender given in setServices: either to a listener on the loopback
 * interface or to a recorder in memory. The tracker's state is static, so services and tracking id
 * are set again after each reset, and the fixture resets once more at the end.
 */
#include "vesk/metrics/HttpHitSender.hpp"
#include "vesk/metrics/SharedObjectClientIdStore.hpp"
#include "vesk/metrics/Tracker.hpp"

#include "support/LoopbackHttpListener.hpp"
#include "support/RecordingHitSender.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace vesk::metrics {
namespace {

class TrackerHttpTest : public ::testing::Test {
protected:
    void TearDown() override { Tracker::reset(); }
};

TEST_F(TrackerHttpTest, AHitTravelsThroughLibcurlToALoopbackListener)
{
    testing::LoopbackHttpListener listener;
    Tracker::setServices({{"iOS", "2.0.1", "iPhone 7", "10.3.1"},
                          std::make_shared<HttpHitSender>(),
                          nullptr,
                          listener.url("/collect")});
    Tracker::setTrackingId("UA-9-9");
    Tracker::startSession();
    Tracker::sendScreenView("ホーム & more");

    // The session start sends the first request and the screen view the second, which is why the
    // hit is taken from index 1. Sending happens in the background, hence the wait.
    ASSERT_TRUE(listener.waitForRequests(2, std::chrono::seconds(20)));
    const auto requests = listener.requests();
    const auto& hit = requests[1];
    EXPECT_EQ(hit.method, "POST");
    EXPECT_EQ(hit.target, "/collect");
    EXPECT_EQ(hit.headers.at("content-type"), "application/x-www-form-urlencoded");
    // The system version 10.3.1 appears in two forms: with underscores as 10_3_1, and cut to its
    // first two parts as 10.3.
    EXPECT_EQ(
        hit.headers.at("user-agent"),
        "Mozilla/5.0 (iPhone; CPU iPhone OS 10_3_1 like Mac OS X) AppleWebKit/602.3.12 (KHTML, like Gecko) "
        "Version/10.3  Safari/602.1");
    const auto params = testing::decodeForm(hit.body);
    // The parameters are compared by position, so their order is part of the check. The "&" in the
    // screen name has to be escaped, or decoding would split it into a ninth parameter.
    ASSERT_EQ(params.size(), 8u);
    EXPECT_EQ(params[0], (std::pair<std::string, std::string>{"v", "1"}));
    EXPECT_EQ(params[4], (std::pair<std::string, std::string>{"av", "iOS 2.0.1"}));
    EXPECT_EQ(params[6], (std::pair<std::string, std::string>{"cd", "ホーム & more"}));
    EXPECT_EQ(params[7], (std::pair<std::string, std::string>{"t", "screenview"}));
}

// A request that can't be sent must end in a log line instead of vanishing. The ftp address makes
// it fail without any server.
TEST_F(TrackerHttpTest, ARequestThatCannotStartIsLogged)
{
    std::mutex mutex;
    std::condition_variable logged;
    std::vector<std::string> log;
    {
        // Declared after the mutex, the condition and the log that its callback uses, so it is
        // destroyed before them. The callback may run on another thread, hence the lock.
        HttpHitSender sender([&](const std::string& line) {
            const std::lock_guard lock(mutex);
            log.push_back(line);
            logged.notify_all();
        });
        sender.post("ftp://127.0.0.1/collect", "v=1", std::nullopt);
        sender.flush();
        std::unique_lock lock(mutex);
        // The predicate is checked before waiting, so a line logged earlier is not missed. The
        // lock is released before the sender is destroyed, which keeps a callback still running
        // from blocking on it.
        ASSERT_TRUE(logged.wait_for(lock, std::chrono::seconds(20), [&] { return !log.empty(); }));
    }
    // The sender is gone by now, so the log can be read without the lock.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("network error: ")) << log[0];
}

TEST_F(TrackerHttpTest, ASecondStartOverTheSameStoreSendsTheSameClientId)
{
    const testing::TempDirectory directory;
    auto sender = std::make_shared<testing::RecordingHitSender>();
    for (int run = 0; run < 2; ++run) {
        // Drops the id held in memory, so the second run can get the same one only from the store
        // in the shared directory.
        Tracker::reset();
        Tracker::setServices({{}, sender, std::make_shared<SharedObjectClientIdStore>(directory.path()), ""});
        Tracker::setTrackingId("UA-1-1");
        Tracker::startSession();
    }
    // One hit for each run, both in the same recorder, so the two ids can be compared.
    ASSERT_EQ(sender->hits.size(), 2u);
    EXPECT_EQ(sender->hits[0].get("cid"), sender->hits[1].get("cid"));
    EXPECT_EQ(sender->hits[0].get("cid")->size(), 36u);
    EXPECT_TRUE(sender->hits[0].url.ends_with("/collect"));
    EXPECT_TRUE(sender->hits[0].url.starts_with("https://"));
}

// When the id can't be saved, tracking goes on with a fresh id. The two runs therefore send
// different ones, and neither fails.
TEST_F(TrackerHttpTest, AnUnopenableStoreGivesAnIdForThisRunOnly)
{
    const testing::TempDirectory directory;
    std::filesystem::create_directories(directory.path());
    const auto blocked = directory.path() / "file";
    // A plain file stands where the store expects a directory. The temporary stream closes at the
    // end of the statement, so the file is on disk before the store is made.
    std::ofstream(blocked) << "not a directory";
    auto sender = std::make_shared<testing::RecordingHitSender>();
    for (int run = 0; run < 2; ++run) {
        Tracker::reset();
        Tracker::setServices({{}, sender, std::make_shared<SharedObjectClientIdStore>(blocked), ""});
        Tracker::setTrackingId("UA-1-1");
        Tracker::sendScreenView("home");
    }
    ASSERT_EQ(sender->hits.size(), 2u);
    EXPECT_NE(sender->hits[0].get("cid"), sender->hits[1].get("cid"));
}

} // namespace
} // namespace vesk::metrics
