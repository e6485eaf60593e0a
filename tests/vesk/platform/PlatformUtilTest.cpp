/*
 * Runs the platform bridge over recording fakes for its purchase side, and over a temporary folder
 * for what a desktop keeps between runs. The fixture builds a bridge for a chosen system and hands
 * it a factory for the purchase context, so a test can see whether and how often billing was
 * opened. Status reports are pushed into a shared drain and delivered at once, ending either in
 * the callback or in the log. The bridge is a single instance: a test must let one go before it
 * makes the next.
 */
#include "vesk/platform/PlatformUtil.hpp"

#include "vesk/platform/FakePlatformContexts.hpp"
#include "vesk/platform/PlatformUtilFallback.hpp"

#include "engine/app/IllegalOperationError.hpp"
#include "native/platformutil/UiidFile.hpp"

#include "native/support/WriteFile.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

using vesk::testing::FakePlatformContext;
using vesk::testing::FakePurchaseContext;

// A bridge of the given system over fakes, with its reports and log recorded.
class PurchaseTest : public ::testing::Test {
protected:
    // The bridge receives ownership of both fakes, so the purchase pointer is good only while the
    // bridge lives. It stays null until the factory has run: a test may look at its calls only
    // after an operation that opens the context.
    std::unique_ptr<PlatformUtil> make(PlatformUtil::System system)
    {
        return std::make_unique<PlatformUtil>(
            system, std::make_unique<FakePlatformContext>(),
            [this] {
                ++opened;
                auto context = std::make_unique<FakePurchaseContext>();
                // The plain pointer is taken before the return moves the context out to the
                // bridge.
                purchase = context.get();
                return context;
            },
            drain, [this](const std::string& line) { logged.push_back(line); });
    }
    // The first field is the name the bridge's route is registered under. Draining right after the
    // push makes the effect visible when this returns.
    void report(const std::string& code, const std::string& level)
    {
        drain.queue().push({"purchase", code, level});
        drain.drainPending();
    }

    // Held by the fixture while each bridge is a local of its test, so the drain outlives the
    // bridge that was given it.
    external::StatusDrain drain;
    FakePurchaseContext* purchase = nullptr;
    int opened = 0;
    std::vector<std::string> logged;
    std::vector<std::string> delivered;
    PlatformUtil::PurchaseCallback callback = [this](const std::string& code, const std::string& level) {
        delivered.push_back(code + " " + level);
    };
};

// Both reports take the same route and are told apart by their code: LOG_DEBUG becomes the log
// line "purchase: LOG_DEBUG 7", while INIT_SUCCESS goes to the callback and leaves nothing in the
// log.
TEST_F(PurchaseTest, LogReportsNeverReachTheCallback)
{
    auto android = make(PlatformUtil::System::Android);
    EXPECT_EQ(android->initPurchase(callback, {.key = "billing-key"}), 0);
    report("LOG_DEBUG", "7");
    report("INIT_SUCCESS", "0");
    EXPECT_EQ(delivered, std::vector<std::string>{"INIT_SUCCESS 0"});
    EXPECT_EQ(logged, std::vector<std::string>{"purchase: LOG_DEBUG 7"});
    EXPECT_EQ(purchase->calls, std::vector<std::string>{"init billing-key"});
}

// An absent key and an empty one are refused alike, before the factory runs and before a route is
// registered. The purchase pointer is therefore still null here, and the count of openings is
// checked instead of the calls.
TEST_F(PurchaseTest, AndroidInitWithoutAKeyRaisesAndCallsNothing)
{
    auto android = make(PlatformUtil::System::Android);
    for (const PurchaseParam& param : {PurchaseParam{}, PurchaseParam{.key = ""}}) {
        try {
            (void)android->initPurchase(callback, param);
            FAIL() << "no error";
        } catch (const engine::Error& error) {
            EXPECT_STREQ(error.what(), "initPurchase key is null");
        }
    }
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(drain.hasRoute("purchase"));
}

// The second init reaches the context again, hence two "init k" lines, but it neither opens
// another context nor adds a route. A purchase without an item type is sent as "inapp" through the
// three-argument overload, which is why it answers 0.
TEST_F(PurchaseTest, AndroidOperationsPassTheirArguments)
{
    auto android = make(PlatformUtil::System::Android);
    ASSERT_EQ(android->initPurchase(callback, {.key = "k"}), 0);
    EXPECT_EQ(android->initPurchase(callback, {.key = "k"}), 0);
    EXPECT_EQ(opened, 1) << "the context opens once";
    EXPECT_EQ(android->execPurchase({.productId = "jewel_100", .payload = "dev-1"}), 0);
    EXPECT_EQ(android->consumePurchase({.productId = "jewel_100"}), 0);
    EXPECT_EQ(android->restorePurchase({"jewel_100", "jewel_500"}), 0);
    // A single product id reaches the context as a list of one.
    const auto details = android->getPurchaseDetail(std::string("jewel_100"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->size(), 1U);
    ASSERT_EQ(purchase->detailRequests.size(), 1U);
    EXPECT_EQ(purchase->detailRequests[0], std::vector<std::string>{"jewel_100"});
    EXPECT_EQ(purchase->calls, (std::vector<std::string>{"init k", "init k", "purchase jewel_100 inapp dev-1",
                                                         "consume jewel_100", "restore 2"}));
    // With a route for each init this one report would be delivered twice.
    report("PURCHASE_SUCCESS", "0");
    EXPECT_EQ(delivered.size(), 1U) << "one route after two inits";
}

// Init needs no key here and leaves no line in the calls. The purchase goes through the
// one-argument overload, hence the 1. The fake would answer a request for details, so the empty
// result comes from the bridge itself.
TEST_F(PurchaseTest, IosInitAnswersZeroWithoutANativeCall)
{
    auto ios = make(PlatformUtil::System::Ios);
    EXPECT_EQ(ios->initPurchase(callback), 0);
    EXPECT_EQ(ios->execPurchase({.productId = "jewel_100"}), 1);
    EXPECT_EQ(ios->getPurchaseDetail(std::string("jewel_100")), std::nullopt);
    EXPECT_EQ(purchase->calls, std::vector<std::string>{"purchase jewel_100"});
}

// An empty result, as opposed to a number, tells the caller that the system has no billing. It is
// given even with a usable key, and the factory is not run.
TEST_F(PurchaseTest, OtherSystemsOpenNoBilling)
{
    auto desktop = make(PlatformUtil::System::Linux);
    EXPECT_EQ(desktop->initPurchase(callback, {.key = "k"}), std::nullopt);
    EXPECT_EQ(desktop->execPurchase({.productId = "p"}), std::nullopt);
    EXPECT_EQ(opened, 0);
}

// The address is compared, so inst must hand out the very object that was constructed. The message
// is matched letter for letter, spelling included.
TEST(PlatformUtilTest, SecondBridgeFailsAndInstGivesTheFirst)
{
    external::StatusDrain drain;
    PlatformUtilFallback first(drain);
    EXPECT_EQ(&PlatformUtil::inst(), &first);
    try {
        PlatformUtilFallback second(drain);
        FAIL() << "a second bridge was made";
    } catch (const engine::IllegalOperationError& error) {
        EXPECT_STREQ(error.what(), "multiple instanciation");
    }
}

// The first text names two systems, and Android has to win over Linux. A text that fits none of
// the known names, such as "Windows", gives Other.
TEST(PlatformUtilTest, KindFollowsTheManufacturerText)
{
    using System = PlatformUtil::System;
    EXPECT_EQ(PlatformUtil::systemFor("Android Linux"), System::Android);
    EXPECT_EQ(PlatformUtil::systemFor("iOS"), System::Ios);
    EXPECT_EQ(PlatformUtil::systemFor("Linux"), System::Linux);
    EXPECT_EQ(PlatformUtil::systemFor("Windows"), System::Other);
}

// Writing a default raises no error, yet the value cannot be read back. A caller cannot learn from
// the write that it was lost.
TEST(PlatformUtilTest, FallbackKeepsNothing)
{
    external::StatusDrain drain;
    PlatformUtilFallback fallback(drain);
    EXPECT_EQ(fallback.getDeviceInfo().model, "UNKNOWN");
    EXPECT_EQ(fallback.getUIID(), std::nullopt);
    fallback.setDefaults({{"setting", "x"}});
    EXPECT_EQ(fallback.getDefaults("setting"), std::nullopt);
    EXPECT_EQ(fallback.initPurchase([](const std::string&, const std::string&) {}), std::nullopt);
    EXPECT_EQ(fallback.getPurchaseDetail(std::string("p")), std::nullopt);
}

// Two bridges in turn use the same folder, and the second shows what was kept. The store goes from
// resVersion 3 and appVersion 1.0.0 to nothing, then to resVersion 4 alone. Clearing the defaults
// leaves the UIID as it was.
TEST(PlatformUtilTest, LinuxKindKeepsTheStoreAndTheUiidAcrossRuns)
{
    const vesk::testing::TempDirectory dir("vesk-platform-bridge");
    external::StatusDrain drain;
    std::string uiid;
    {
        // The inner block ends this bridge's life before the second is made, as two at once are
        // refused.
        const auto desktop = PlatformUtil::make("Linux", dir / "app-storage", drain);
        ASSERT_EQ(desktop->system(), PlatformUtil::System::Linux);
        uiid = desktop->getUIID().value_or("");
        EXPECT_TRUE(native::UiidFile::isWellFormed(uiid));
        desktop->setDefaults({{"resVersion", "3"}, {"appVersion", "1.0.0"}});
        desktop->clearDefaults();
        desktop->setDefaults({{"resVersion", "4"}});
        EXPECT_EQ(desktop->getDeviceInfo().model, "UNKNOWN");
    }
    const auto again = PlatformUtil::make("Linux", dir / "app-storage", drain);
    EXPECT_EQ(again->getUIID(), uiid);
    EXPECT_EQ(again->getDefaults("resVersion"), "4");
    EXPECT_EQ(again->getDefaults("appVersion"), std::nullopt);
}

} // namespace
} // namespace vesk::platform
