/*
 * Checks the socket side of the bridge against a fake context: starting it, passing reports to the
 * callback, sending, and the pool behind WsEvent. Reports from the fake are queued and reach the
 * callback when the drain runs, while init, send and reconnect return the native answer directly.
 * A received message travels in a pooled WsEvent whose contents are cleared for reuse once its
 * owner lets go.
 */
#include "vesk/external/NativeUtil.hpp"

#include "vesk/external/FakeNativeUtilExtension.hpp"

#include "engine/app/ArgumentError.hpp"

#include <gtest/gtest.h>

namespace vesk::external {
namespace {

// A flat copy of one callback. The -1 defaults mean that no event came with the report, which
// differs from an event whose numbers are 0.
struct Report {
    std::string code;
    std::string level;
    std::int32_t seq = -1;
    std::int32_t no = -1;
    std::vector<std::uint8_t> data;
};

class NativeUtilWsTest : public ::testing::Test {
protected:
    // Starts the socket with a UIID of the given size. The default of 16 is the accepted length;
    // other sizes are there to provoke the refusal.
    int init(std::size_t uiidSize = 16)
    {
        const std::vector<std::uint8_t> uiid(uiidSize, 0x11);
        const std::vector<std::uint8_t> key{0x0A};
        return bridge.wsInit(uiid, "127.0.0.1", 8765, "/game", key,
                             [this](auto code, auto level, WsEvent::Ptr event) {
                                 Report report{code, level};
                                 if (event) {
                                     report.seq = event->seq();
                                     report.no = event->no();
                                     // The bytes are copied because the record returns to the
                                     // pool, and is cleared, after the callback releases it.
                                     report.data.assign(event->data().begin(), event->data().end());
                                 }
                                 reports.push_back(std::move(report));
                             });
    }
    testing::FakeWsContext& ws() { return *extension.ws; }

    std::vector<Report> reports;
    StatusDrain drain{[](const std::string&) {}};
    testing::FakeNativeUtilExtension extension{drain.queue()};
    NativeUtil bridge{extension, drain, [](const std::string&) {}};
};

// The callback is installed by the first start that succeeds. A start that fails natively leaves
// no route, so it can be tried again; a start after a success is turned down by the bridge itself.
TEST_F(NativeUtilWsTest, InitInstallsTheCallbackOnceAndRefusesAWrongUiid)
{
    EXPECT_THROW(init(15), engine::ArgumentError);
    try {
        (void)init(17);
    } catch (const engine::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Invalid UIID");
    }
    // Sizes 15 and 17 were both refused before the native context was called.
    EXPECT_TRUE(ws().inits.empty());

    ws().initResult = 2;
    EXPECT_EQ(init(), 2);
    EXPECT_FALSE(drain.hasRoute("ws"));
    ws().initResult = 0;
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(init(), NativeUtil::WS_ALREADY_INITIALIZED);
    // Two calls: the one answered 2 and the one answered 0. The third init never got that far.
    EXPECT_EQ(ws().inits.size(), 2u);
    EXPECT_EQ(ws().inits.back().target.port, 8765);
}

// A plain report comes without an event, while RECEIVE makes the bridge fetch the message that was
// delivered. The report for "99" has no message behind it, so the callback gets level -1.
TEST_F(NativeUtilWsTest, ReportsReachTheCallbackAndReceiveCarriesThePooledMessage)
{
    ASSERT_EQ(init(), 0);
    ws().report("HANDSHAKE_PLAYER_ID", "7");
    ws().deliver(4, 50101, {1, 2, 3});
    ws().report("RECEIVE", "99");
    drain.drainPending();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].code, "HANDSHAKE_PLAYER_ID");
    EXPECT_EQ(reports[0].level, "7");
    EXPECT_EQ(reports[0].seq, -1);
    EXPECT_EQ(reports[1].code, "RECEIVE");
    EXPECT_EQ(reports[1].level, "0");
    EXPECT_EQ(reports[1].seq, 4);
    EXPECT_EQ(reports[1].no, 50101);
    EXPECT_EQ(reports[1].data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(reports[2].level, "-1");
    // An event was still handed over, but an empty one: its seq is 0, not the -1 that stands for
    // no event.
    EXPECT_EQ(reports[2].seq, 0);
}

// The scripted answer 1 must come back from wsSend as it is, so the caller can see a send that did
// not return 0. The sequence number, message number and body all reach the context unchanged.
TEST_F(NativeUtilWsTest, SendPassesTheRecordAndReconnectItsAnswer)
{
    ASSERT_EQ(init(), 0);
    auto event = WsEvent::inst();
    event->setSeq(3);
    event->setNo(50100);
    event->buffer() = {9, 8};
    ws().sendAnswers = {1};
    EXPECT_EQ(bridge.wsSend(*event), 1);
    ASSERT_EQ(ws().sent.size(), 1u);
    EXPECT_EQ(ws().sent[0].seq, 3);
    EXPECT_EQ(ws().sent[0].no, 50100);
    EXPECT_EQ(ws().sent[0].body, (std::vector<std::uint8_t>{9, 8}));
    EXPECT_EQ(bridge.wsReconnect(), 0);
    EXPECT_EQ(ws().reconnects, 1);
}

// Releasing the pointer returns the record to the pool instead of freeing it, and the next inst()
// hands out the same one. The fields are reset but the buffer keeps its capacity, which saves an
// allocation on reuse.
TEST(WsEventTest, ADisposedRecordComesBackCleared)
{
    auto event = WsEvent::inst();
    const WsEvent* record = event.get();
    event->setSeq(12);
    event->setNo(80211);
    event->buffer().assign(100, 0x7F);
    // The pool is shared by the whole process and may already hold records, so the test compares
    // with this count instead of a fixed one.
    const std::size_t pooled = WsEvent::pooled();
    event.reset();
    EXPECT_EQ(WsEvent::pooled(), pooled + 1);
    auto again = WsEvent::inst();
    EXPECT_EQ(again.get(), record);
    EXPECT_EQ(again->seq(), 0);
    EXPECT_EQ(again->no(), 0);
    EXPECT_TRUE(again->data().empty());
    EXPECT_GE(again->buffer().capacity(), 100u);
}

} // namespace
} // namespace vesk::external
