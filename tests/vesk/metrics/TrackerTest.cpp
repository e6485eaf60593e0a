/*
 * Drives the static Tracker against a recording sender and an in-memory client id store, then
 * reads back the parameters of the hit sent last. Tracker's state is shared by the whole process,
 * so the fixture resets it around each test, and start() goes through reset, services and tracking
 * id in that order. Expected keys are compared as ordered lists, so a parameter that is added,
 * dropped or moved fails a test. The final test checks the form encoding without the Tracker.
 */
#include "vesk/metrics/Tracker.hpp"

#include "vesk/metrics/HitForm.hpp"
#include "vesk/metrics/TimingMetrics.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "support/RecordingHitSender.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace vesk::metrics {
namespace {

using Keys = std::vector<std::string>;
const Keys kCommon{"v", "tid", "cid", "an", "av", "ds"};

// Builds the expected key order: the common keys, then "cd" for hits that name a screen, then "t",
// then the hit's own keys. "cd" sits before "t", so a test cannot just append it. For example,
// withCommon({"ti"}, false) ends in "ds", "t", "ti".
Keys withCommon(const Keys& own, bool screen = true)
{
    Keys keys = kCommon;
    if (screen) {
        keys.push_back("cd");
    }
    keys.push_back("t");
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    // Clearing the time source matters because a test may install a lambda that holds a reference
    // to one of its locals, which must not be called once that test has returned.
    void TearDown() override
    {
        Tracker::reset();
        TimingMetrics::setTimeSource({});
    }

    // Calling this again inside a test acts as a new run of the app: Tracker forgets its state,
    // but the sender and the store are the same objects, so recorded hits and a saved client id
    // carry over.
    void start(TrackerContext context = {"Android", "1.2.3", "Pixel", "13"})
    {
        Tracker::reset();
        Tracker::setServices({std::move(context), sender, store, "https://collect.test/collect"});
        Tracker::setTrackingId("UA-1-1");
    }

    // Needs at least one recorded hit, since back() on an empty container is undefined. Tests that
    // expect silence check hits.empty() instead.
    const testing::RecordingHitSender::Hit& last() const { return sender->hits.back(); }

    std::shared_ptr<testing::RecordingHitSender> sender = std::make_shared<testing::RecordingHitSender>();
    std::shared_ptr<testing::MemoryClientIdStore> store = std::make_shared<testing::MemoryClientIdStore>();
};

TEST_F(TrackerTest, EachHitCarriesTheCommonParametersAndItsOwn)
{
    // The sizes are set before the session starts because they travel on that hit, as "sr" and
    // "vp".
    Tracker::setScreenSize(1080, 1920);
    Tracker::setViewPortSize(1080, 1904);
    Tracker::startSession();
    EXPECT_EQ(last().keys(), withCommon({"sc", "ul", "sr", "vp"}));
    EXPECT_EQ(last().get("cd"), "boot");
    EXPECT_EQ(last().get("sr"), "1080x1920");
    EXPECT_EQ(last().get("vp"), "1080x1904");
    EXPECT_EQ(last().get("av"), "Android 1.2.3");
    EXPECT_EQ(last().get("an"), "VESK");
    EXPECT_EQ(last().get("tid"), "UA-1-1");
    EXPECT_EQ(last().get("ul"), "ja-jp");
    EXPECT_EQ(last().url, "https://collect.test/collect");

    Tracker::sendScreenView("quest");
    EXPECT_EQ(last().keys(), withCommon({}));
    EXPECT_EQ(last().get("cd"), "quest");
    EXPECT_EQ(last().get("t"), "screenview");

    struct Case {
        std::function<void()> send;
        Keys own;
    };
    // Optional values show up as missing keys, not as empty ones: an empty label drops "el" and an
    // absent value drops "ev", while an explicit 0 still sends "ev".
    const Case cases[] = {
        {[] { Tracker::endSession(); }, {"ec", "ea", "sc"}},
        {[] { Tracker::sendEventLabel("c", "a", "l"); }, {"ec", "ea", "el"}},
        {[] { Tracker::sendEventLabel("c", "a", ""); }, {"ec", "ea"}},
        {[] { Tracker::sendEventValue("c", "a"); }, {"ec", "ea"}},
        {[] { Tracker::sendEventValue("c", "a", 0); }, {"ec", "ea", "ev"}},
        {[] { Tracker::sendTiming("boot", "assets", 12, "x"); }, {"utc", "utv", "utt", "utl"}},
        {[] { Tracker::sendTiming("boot", "assets", 12); }, {"utc", "utv", "utt"}},
        {[] { Tracker::sendException("boom", false); }, {"exd", "exf"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto before = sender->hits.size();
        cases[i].send();
        // Stops here unless exactly one hit was added; otherwise last() would read the hit of an
        // earlier case.
        ASSERT_EQ(sender->hits.size(), before + 1) << i;
        EXPECT_EQ(last().keys(), withCommon(cases[i].own)) << i;
    }
    // The eight cases sent one hit each, so the fourth from the end is the event with the explicit
    // value 0, followed by two timings and the exception.
    EXPECT_EQ(sender->hits[sender->hits.size() - 4].get("ev"), "0");
    EXPECT_EQ(last().get("exf"), "0");
    EXPECT_EQ(last().get("t"), "exception");
}

TEST_F(TrackerTest, TheCommonParametersFollowTheirSettings)
{
    Tracker::sendScreenView("a");
    const auto clientId = last().get("cid");
    Tracker::setTrackingId("UA-2-2");
    Tracker::sendScreenView("b");
    EXPECT_EQ(last().get("tid"), "UA-2-2");
    // Services are replaced without a reset, so only what comes from the context may change. The
    // tracking id set above and the client id have to survive.
    Tracker::setServices({{"iOS", "2.0.0", "iPhone", "16.1"}, sender, store, "https://collect.test/collect"});
    Tracker::sendScreenView("c");
    EXPECT_EQ(last().get("av"), "iOS 2.0.0");
    EXPECT_EQ(last().get("tid"), "UA-2-2");
    EXPECT_EQ(last().get("cid"), clientId);
    EXPECT_EQ(last().keys(), withCommon({}));
}

TEST_F(TrackerTest, ZeroSizesAreLeftOutOfTheSessionStart)
{
    // No size was set since the reset, so "sr" and "vp" must be missing and not sent as zeros.
    Tracker::startSession();
    EXPECT_EQ(last().keys(), withCommon({"sc", "ul"}));
}

TEST_F(TrackerTest, TransactionsNeedATransactionId)
{
    Tracker::sendTransaction();
    Tracker::sendItemPurchase("sku", "name", 120, 1, "jewel");
    EXPECT_TRUE(sender->hits.empty());

    // An empty id has to block the hit just as the unset id above does.
    Tracker::currentTransactionId = "";
    Tracker::sendTransaction();
    EXPECT_TRUE(sender->hits.empty());

    Tracker::currentTransactionId = "12345";
    Tracker::currentTransactionAffiliation = "";
    Tracker::sendTransaction();
    // Transaction and item hits carry no screen name, hence the false.
    EXPECT_EQ(last().keys(), withCommon({"ti"}, false));
    Tracker::currentTransactionAffiliation = "banner";
    Tracker::sendTransaction();
    EXPECT_EQ(last().keys(), withCommon({"ti", "ta"}, false));
    EXPECT_EQ(last().get("ta"), "banner");
    Tracker::sendItemPurchase("sku", "ジュエル&x=1", 120, 2, "jewel");
    EXPECT_EQ(last().keys(), withCommon({"ti", "ic", "in", "ip", "iq", "iv"}, false));
    EXPECT_EQ(last().get("in"), "ジュエル&x=1");
    // A raw "&x=1" in the body would be read as a separate parameter x, so the name must be
    // escaped there and still decode to the original text.
    EXPECT_EQ(last().body.find("&x=1"), std::string::npos);
}

TEST_F(TrackerTest, ExceptionDescriptionsAreCutAt150Utf16Units)
{
    // The limit counts UTF-16 units while the strings hold UTF-8 bytes, so only for plain ASCII do
    // the two agree.
    const std::string exact(150, 'a');
    Tracker::sendException(exact + "b");
    EXPECT_EQ(last().get("exd"), exact);
    EXPECT_EQ(last().get("exf"), "1");
    Tracker::sendException(exact);
    EXPECT_EQ(last().get("exd"), exact);
    // 149 units, then a pair: the pair does not fit and is left out whole.
    const std::string emoji = "\xF0\x9F\x98\x80";
    Tracker::sendException(std::string(149, 'a') + emoji);
    EXPECT_EQ(last().get("exd"), std::string(149, 'a'));
    // The emoji takes two units: 148 + 2 = 150 fits exactly, and the "z" after it is cut.
    Tracker::sendException(std::string(148, 'a') + emoji + "z");
    EXPECT_EQ(last().get("exd"), std::string(148, 'a') + emoji);
    // Each kana is three bytes but one unit, so 149 + 1 = 150 keeps the first and drops the
    // second. A cut by bytes would split the character.
    Tracker::sendException(std::string(149, 'a') + "あい");
    EXPECT_EQ(last().get("exd"), std::string(149, 'a') + "あ");
}

TEST_F(TrackerTest, UserAgents)
{
    struct Case {
        TrackerContext context;
        std::optional<std::string> agent;
    };
    // The iOS version appears twice in different forms: "10.3.1" becomes 10_3_1 in the system part
    // but 10.3 after Version. The WebKit number differs for each of the three iOS versions.
    // Android needs a build id to get an agent, and an unknown platform gets none, which leaves
    // the hit's agent unset as well.
    const Case cases[] = {
        {{"iOS", "1", "iPhone 6s", "9.3"},
         "Mozilla/5.0 (iPhone; CPU iPhone OS 9_3 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
         "Version/9.3  Safari/602.1"},
        {{"iOS", "1", "iPad Air", "10.3.1"},
         "Mozilla/5.0 (iPad; CPU OS 10_3_1 like Mac OS X) AppleWebKit/602.3.12 (KHTML, like Gecko) "
         "Version/10.3  Safari/602.1"},
        {{"iOS", "1", "iPhone", "8.4"},
         "Mozilla/5.0 (iPhone; CPU iPhone OS 8_4 like Mac OS X) AppleWebKit/600.1.4 "
         "(KHTML, like Gecko) Version/8.4  Safari/602.1"},
        {{"Android", "1", "m", "7", "7.1.2", "Pixel XL", "NJH47F"},
         "Mozilla/5.0 (Linux; Android 7.1.2; Pixel XL Build/NJH47F)"},
        {{"Android", "1", "m", "7", "7.1.2", "Pixel XL", ""}, std::nullopt},
        {{"Other", "1", "desktop", "6.1"}, std::nullopt},
    };
    for (const auto& c : cases) {
        start(c.context);
        Tracker::startSession();
        EXPECT_EQ(Tracker::userAgent(), c.agent) << c.context.deviceModel;
        EXPECT_EQ(last().userAgent, c.agent);
    }
}

TEST_F(TrackerTest, TheClientIdIsKeptInTheStore)
{
    Tracker::sendScreenView("home");
    const auto first = last().get("cid");
    ASSERT_TRUE(first);
    EXPECT_TRUE(
        std::regex_match(*first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << *first;
    EXPECT_EQ(store->clientId, first);

    // A second run must load the saved id and not write it again, so the write count stays at 1.
    start();
    Tracker::startSession();
    EXPECT_EQ(last().get("cid"), first);
    EXPECT_EQ(store->writes, 1);

    // With a failing store the hit is still sent, under a fresh id of 36 characters (32 digits and
    // 4 dashes).
    store->broken = true;
    start();
    Tracker::sendScreenView("home");
    EXPECT_NE(last().get("cid"), first);
    EXPECT_EQ(last().get("cid")->size(), 36u);
}

TEST_F(TrackerTest, WithoutATrackingIdNothingIsSent)
{
    Tracker::setTrackingId("");
    EXPECT_FALSE(Tracker::trackerEnabled());
    Tracker::startSession();
    Tracker::sendScreenView("home");
    Tracker::sendException("x");
    Tracker::endSession();
    EXPECT_TRUE(sender->hits.empty());
    // The client id is not created ahead of a hit either: with nothing sent, the store stays
    // empty.
    EXPECT_FALSE(store->clientId);
}

TEST_F(TrackerTest, TimingMetricsMeasuresOnTheRunsClock)
{
    // The clock is a local that the test moves by hand, so durations are exact: 5000 to 5250 gives
    // 250.
    std::int64_t now = 5000;
    TimingMetrics::setTimeSource([&] { return now; });
    TimingMetrics metrics("boot", TimingMetrics::VAR_ASSETS);
    now += 250;
    EXPECT_EQ(metrics.elapsedTime(), 250);
    metrics.stopAndSend();
    EXPECT_EQ(metrics.result, 250);
    EXPECT_EQ(last().get("utt"), "250");
    EXPECT_EQ(last().get("utv"), "assets");

    // The last argument, false, keeps the measurement from starting at construction. The 100 that
    // pass before start() are not counted, only the 40 after it.
    TimingMetrics adv("adv", TimingMetrics::VAR_ASSETS, "story_main/a", false);
    now += 100;
    adv.start();
    now += 40;
    adv.stopAndSend();
    EXPECT_EQ(last().get("utt"), "40");
    EXPECT_EQ(last().get("utl"), "story_main/a");
}

TEST(HitFormTest, EveryValueIsPercentEncoded)
{
    HitForm form;
    form.add("cd", "a b&c=d/é~");
    form.add("t", "x");
    // A space becomes %20 and not a plus sign, "é" is escaped as its two UTF-8 bytes, and "~"
    // stays as it is. The "=" and "&" left in the output are the form's own separators.
    EXPECT_EQ(form.encode(), "cd=a%20b%26c%3Dd%2F%C3%A9~&t=x");
    EXPECT_EQ(testing::decodeForm(form.encode()), (testing::HitParams{{"cd", "a b&c=d/é~"}, {"t", "x"}}));
}

} // namespace
} // namespace vesk::metrics
