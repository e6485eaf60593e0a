// The common UI frame's header and countdown against the devserver: statuses come from its
// player-information and user-status replies through the server events, on a fake wall clock
// that the server's clock offset follows.

#include "vesk/common/display/CommonUiFixture.hpp"
#include "vesk/net/FakeHub.hpp"
#include "devserver/support/DevClient.hpp"
#include "support/FakeAssets.hpp"

#include "vesk/common/display/CommonUIFrame.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/data/Profile.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/net/ServerEvent.hpp"

#include "devserver/DevServer.hpp"
#include "engine/display/GlTestContext.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/TextField.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace vesk::e2e {
namespace {

using devserver::test::DevClient;

const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Mirei", "rank": 12, "exp": 1150,
   "golds": 1234567, "jewels": 250, "stamina": 47, "maxStamina": 50},
  {"uiid": "0123abcd-0000-4000-8000-0000000000a0", "name": "Tsugumi", "stamina": 30, "maxStamina": 30}]})";

const native::ws::Uiid RECOVERING{0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0x0f};
const native::ws::Uiid FULL{0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0xa0};

devserver::DevServerOptions serverOptions()
{
    devserver::DevServerOptions o;
    o.seedJson = SEED;
    o.keyHex = "0aff10";
    o.admin = true;
    return o;
}

class CommonUIFrameE2ETest : public ::testing::Test {
protected:
    CommonUIFrameE2ETest()
    {
        server.start();
        common::testing::registerHeaderFonts(gl.renderer.get());
        assets->addAllProject(
            {{common::Projects::COMMON_UI().id, common::testing::buildCommonUiProject(*gl.renderer)}});
    }
    ~CommonUIFrameE2ETest() override
    {
        if (frame) {
            frame->dispose();
        }
        server.stop();
    }

    // A frame over the hub that the client's replies fill.
    void open(const native::ws::Uiid& uiid)
    {
        client = std::make_unique<DevClient>(server.port(), uiid, server.key());
        common::CommonUIFrame::Context context;
        context.juggler = &juggler;
        context.renderer = gl.renderer.get();
        context.currentStatus = [this] {
            return hub.statuses.empty() ? nullptr
                                        : model::UserStatus::fromCmddUserStatus(hub.statuses.back());
        };
        context.currentUser = [this] {
            return hub.profiles.empty() ? nullptr
                                        : model::Profile::fromCmdGetPlayerInfoResp(hub.profiles.back());
        };
        context.serverEvent = &serverEvent;
        context.reloadUserStatus = [this] { reloadUserStatus(); };
        context.wallClockMilliseconds = [this] { return nowMs; };
        frame = std::make_shared<common::CommonUIFrame>(assets, std::move(context));
        stage->addChild(frame);
        frame->initialize();
        followClock();
        serverEvent.onCmdGetPlayerInfoResp(
            std::dynamic_pointer_cast<data::CmdGetPlayerInfoResp>(client->call(data::CmdGetPlayerInfo{})));
    }
    // The server's clock follows the fake wall clock, then the status is asked for.
    void reloadUserStatus()
    {
        ++requests;
        requestAtMs = nowMs;
        followClock();
        serverEvent.onCmdGetUserStatusResp(
            std::dynamic_pointer_cast<data::CmdGetUserStatusResp>(client->call(data::CmdGetUserStatus{})));
    }
    void followClock()
    {
        const auto real =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - seededAt)
                .count();
        const auto fake = static_cast<std::int64_t>(nowMs - startMs);
        server.game().withFaults([&](devserver::Faults& f) { f.clockOffsetMs = serverLeadMs + fake - real; });
    }
    void seconds(int n)
    {
        for (int i = 0; i < n; ++i) {
            nowMs += 1000;
            juggler.advanceTime(1.0);
        }
    }
    [[nodiscard]] double serverTimeToRecover() const { return hub.statuses.back().timeToRecover; }

    // The seeding stamps the players' stamina with the server's real clock; the offsets given to
    // the server subtract the real time passed since, so that its clock follows the fake one.
    const std::chrono::steady_clock::time_point seededAt = std::chrono::steady_clock::now();
    devserver::DevServer server{serverOptions()};
    engine::testing::GlTestContext gl{640, 1136};
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    vesk::testing::FakeHub hub;
    net::ServerEvent serverEvent{hub};
    std::unique_ptr<DevClient> client;
    std::shared_ptr<common::CommonUIFrame> frame;
    const double startMs = 1.8e12;
    double nowMs = startMs;
    // How far the server's clock runs ahead of its seeding when the test starts.
    std::int64_t serverLeadMs = 0;
    int requests = 0;
    double requestAtMs = 0;
};

TEST_F(CommonUIFrameE2ETest, TheCountdownAsksOnceWhenThePointIsDueAndRestartsFromTheReply)
{
    // 149.6 s into the period of the 48th point: 750.4 s until 50 are back, the point due
    // 150.4 s from now, so the first tick after it is the 151st.
    serverLeadMs = 149600;
    open(RECOVERING);
    EXPECT_NEAR(serverTimeToRecover(), 750000, 1000);
    EXPECT_EQ(frame->timerField()->text(), "12:30");
    EXPECT_EQ(frame->staminaField()->text(), "47/50");
    EXPECT_EQ(frame->goldField()->text(), "1,234,567");
    EXPECT_EQ(frame->jewelField()->text(), "250");
    EXPECT_EQ(frame->rankField()->text(), "12");

    seconds(150);
    EXPECT_EQ(requests, 0);
    seconds(1);
    EXPECT_EQ(requests, 1);
    // The server's reply: the 48th point is back, and the countdown runs from its value.
    EXPECT_EQ(frame->staminaField()->text(), "48/50");
    EXPECT_NEAR(serverTimeToRecover(), 600000, 1000);
    EXPECT_DOUBLE_EQ(requestAtMs - startMs, 151000);
    EXPECT_EQ(frame->timerField()->text(), "09:59");
    EXPECT_DOUBLE_EQ(frame->staminaResetTime(), requestAtMs + serverTimeToRecover());
    seconds(120);
    EXPECT_EQ(requests, 1);
}

TEST_F(CommonUIFrameE2ETest, FullStaminaShowsZeroWithNoRepeatingCallAndNoRequest)
{
    open(FULL);
    EXPECT_DOUBLE_EQ(serverTimeToRecover(), 0);
    EXPECT_EQ(frame->timerField()->text(), "00:00");
    EXPECT_EQ(frame->staminaField()->text(), "30/30");
    EXPECT_FALSE(frame->countdownRunning());
    seconds(400);
    EXPECT_EQ(requests, 0);
}

} // namespace
} // namespace vesk::e2e
