/*
 * Checks how a bundle gathers the replies to several requests into one outcome, and how server
 * events pass replies on to the hub. The bundle tests attach recording callbacks and then feed in
 * a command number, a sequence number and a message; the returned flag tells whether that sequence
 * number belongs to the bundle. The outcome and completeness are checked separately, since a
 * bundle that has failed still waits for its remaining replies. The fixture tests hand replies
 * directly to the server events, compare the hub's log and count the update events.
 */
#include "vesk/net/CommandResponseBundle.hpp"

#include "vesk/net/FakeHub.hpp"

#include "vesk/data/Messages.hpp"
#include "vesk/net/ServerEvent.hpp"

#include <gtest/gtest.h>

namespace vesk::net {
namespace {

using Results = CommandResponseBundle::Results;

struct Calls {
    std::vector<Results> successes;
    std::vector<Results> failures;
};

// Registering can itself run a callback, because a bundle holding a failed send reports failure at
// once. The callbacks refer to calls, which must outlive any use of them.
void watch(CommandResponseBundle& bundle, Calls& calls)
{
    bundle.success([&calls](const Results& results) { calls.successes.push_back(results); })
        .failure([&calls](const Results& results) { calls.failures.push_back(results); });
}

std::shared_ptr<data::Message> statusReply()
{
    return std::make_shared<data::CmdGetUserStatusResp>();
}

TEST(CommandResponseBundleTest, SucceedsOnceWhenTheLastReplyArrivesInAnyOrder)
{
    CommandResponseBundle bundle({4, 5});
    Calls calls;
    watch(bundle, calls);
    EXPECT_TRUE(bundle.receive(50101, 5, statusReply()));
    EXPECT_TRUE(calls.successes.empty());
    // Sequence number 6 is not in the bundle, so the reply is refused even though its command
    // number is one the bundle takes two lines later.
    EXPECT_FALSE(bundle.receive(50001, 6, statusReply()));
    EXPECT_TRUE(bundle.receive(50001, 4, std::make_shared<data::CmdGetPlayerInfoResp>()));
    ASSERT_EQ(calls.successes.size(), 1u);
    // Results are keyed by command number, here 50101 and 50001.
    EXPECT_EQ(calls.successes[0].size(), 2u);
    EXPECT_EQ(calls.successes[0].at(50001)->cmd(), 50001);
    EXPECT_TRUE(bundle.isComplete());
    EXPECT_TRUE(calls.failures.empty());
}

TEST(CommandResponseBundleTest, AFailedSendFailsAtOnceWithAnEmptyMap)
{
    // A send that fails returns -1 in place of a sequence number. One failed send is enough, and
    // two still give a single failure.
    for (const auto& seqs : {std::vector<int>{12, -1}, std::vector<int>{-1, -1}}) {
        CommandResponseBundle bundle(seqs);
        Calls calls;
        watch(bundle, calls);
        ASSERT_EQ(calls.failures.size(), 1u);
        EXPECT_TRUE(calls.failures[0].empty());
        // The reply to the send that did go out comes too late to change the outcome.
        bundle.receive(50101, 12, statusReply());
        EXPECT_TRUE(calls.successes.empty());
        EXPECT_EQ(calls.failures.size(), 1u);
    }
}

TEST(CommandResponseBundleTest, AnErrorReplyFirstFailsWithItAndLaterRepliesRunNothing)
{
    CommandResponseBundle bundle({1, 2, 3});
    Calls calls;
    watch(bundle, calls);
    // The error settles the outcome while 2 and 3 are still open, and the map already holds the
    // error reply.
    bundle.receive(999001, 1, std::make_shared<data::CmdServerMaintenance>());
    ASSERT_EQ(calls.failures.size(), 1u);
    EXPECT_TRUE(calls.failures[0].contains(999001));
    bundle.receive(50101, 2, statusReply());
    // Two of three replies are in, so the bundle is incomplete although its failure has been
    // reported.
    EXPECT_FALSE(bundle.isComplete());
    bundle.receive(50001, 3, statusReply());
    EXPECT_TRUE(bundle.isComplete());
    EXPECT_TRUE(calls.successes.empty());
    EXPECT_EQ(calls.failures.size(), 1u);
}

TEST(CommandResponseBundleTest, AStatusMismatchCountsAsAnOrdinaryReply)
{
    CommandResponseBundle bundle({1, 2});
    Calls calls;
    watch(bundle, calls);
    // Unlike 999001 above, 990401 does not fail the bundle; it is stored and success follows once
    // number 2 arrives.
    bundle.receive(990401, 1, std::make_shared<data::CmdErrorStatusMismatch>());
    bundle.receive(50101, 2, statusReply());
    ASSERT_EQ(calls.successes.size(), 1u);
    EXPECT_TRUE(calls.successes[0].contains(990401));
}

TEST(CommandResponseBundleTest, AnUndecodableMemberReplyCountsAndFailsOnce)
{
    CommandResponseBundle bundle({1, 2});
    Calls calls;
    watch(bundle, calls);
    // A null message for a foreign number changes nothing; for a member it fails the bundle and
    // still counts towards completeness.
    EXPECT_FALSE(bundle.receive(50101, 9, nullptr));
    EXPECT_TRUE(calls.failures.empty());
    EXPECT_TRUE(bundle.receive(50101, 1, nullptr));
    EXPECT_TRUE(bundle.receive(50101, 2, nullptr));
    EXPECT_EQ(calls.failures.size(), 1u);
    EXPECT_TRUE(bundle.isComplete());
    EXPECT_TRUE(calls.successes.empty());
}

TEST(CommandResponseBundleTest, AnEmptyListIsCompleteButCallsNothing)
{
    CommandResponseBundle bundle({});
    Calls calls;
    watch(bundle, calls);
    // With nothing to wait for the bundle is complete from the start, yet neither callback runs,
    // so a caller cannot rely on one for an empty list.
    EXPECT_TRUE(bundle.isComplete());
    EXPECT_FALSE(bundle.receive(50101, 0, statusReply()));
    EXPECT_TRUE(calls.successes.empty());
    EXPECT_TRUE(calls.failures.empty());
}

class ServerEventTest : public ::testing::Test {
protected:
    ServerEventTest()
    {
        handle =
            events.addEventListener(ServerEvent::USER_STATUS_UPDATED, [this](engine::Event&) { ++updates; });
    }

    testing::FakeHub hub;
    ServerEvent events{hub};
    // Declared after events, so the handle is released before the dispatcher it came from.
    engine::ListenerHandle handle;
    int updates = 0;
};

TEST_F(ServerEventTest, PlayerInformationReplacesTheProfileAndTheStatusWhenItHasOne)
{
    auto reply = std::make_shared<data::CmdGetPlayerInfoResp>();
    reply->givenName = "ハナ";
    events.onCmdGetPlayerInfoResp(reply);
    EXPECT_EQ(hub.events, (std::vector<std::string>{"profile"}));
    EXPECT_EQ(updates, 1);

    reply->userStatus = std::make_shared<data::CmddUserStatus>();
    reply->userStatus->stamina = 12;
    // Both the profile and the status are replaced this time, but the count rises only from 1 to
    // 2: one update event for each reply.
    events.onCmdGetPlayerInfoResp(reply);
    EXPECT_EQ(hub.events, (std::vector<std::string>{"profile", "profile", "status"}));
    EXPECT_EQ(hub.statuses.back().stamina, 12u);
    EXPECT_EQ(updates, 2);

    events.onCmdGetPlayerInfoResp(nullptr);
    EXPECT_EQ(updates, 2);
}

TEST_F(ServerEventTest, UserStatusWithoutItsRecordDoesNothing)
{
    auto reply = std::make_shared<data::CmdGetUserStatusResp>();
    events.onCmdGetUserStatusResp(reply);
    // Neither a reply that lacks its record nor a null reply reaches the hub or raises the event.
    events.onCmdGetUserStatusResp(nullptr);
    EXPECT_EQ(updates, 0);
    reply->userStatus = std::make_shared<data::CmddUserStatus>();
    events.onCmdGetUserStatusResp(reply);
    EXPECT_EQ(hub.events, (std::vector<std::string>{"status"}));
    EXPECT_EQ(updates, 1);
    // Raises the same event by itself, without a reply.
    events.fireProfileUpdate();
    EXPECT_EQ(updates, 2);
}

} // namespace
} // namespace vesk::net
