/*
 * Plays the data transfer screen against a fake hub and fake animation players. A test taps a part
 * or fires a button, then looks at the last message sent, the player's log and the screen's state.
 * The path runs from the explanation page through a request and its reply to the page with the
 * code. Leaving from either page plays the same end label, and the closing event follows when that
 * animation finishes.
 */
#include "vesk/migration/MigrationScreen.hpp"

#include "vesk/HubStack.hpp"
#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/StockedAssets.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/migration/MigrationCodeDialog.hpp"
#include "vesk/migration/MigrationDialog.hpp"

#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"

#include <nlohmann/json.hpp>

namespace vesk::migration {
namespace {

using Lines = std::vector<std::string>;
using State = MigrationScreen::State;

class MigrationScreenTest : public common::testing::ControlTest {
protected:
    // The hub is connected and the sound and both projects are stocked before open() hands root to
    // a screen as its assets.
    MigrationScreenTest()
    {
        hub.connect();
        root->stockSound("se_002");
        root->stockProject(common::Projects::COMMON_4().id);
        root->stockProject(common::Projects::COMMON6().id);
    }
    // Empties the stage while the fixture's members still exist, since the closing listener
    // captures this and counts into closings.
    ~MigrationScreenTest() override { stage->removeChildren(true); }

    // Sets the arguments before the screen goes on the stage, then validates it so that its first
    // page can be used at once. Sounds made while opening are thrown away, so a later takeSounds()
    // returns only what the test itself caused.
    std::shared_ptr<MigrationScreen> open()
    {
        auto screen = std::make_shared<MigrationScreen>();
        auto args = std::make_shared<common::ScreenArgs>();
        args->assets = root;
        screen->setScreenArgs(args);
        closed = screen->addEventListener(common::SspjBasedControl::CLOSED,
                                          [this](engine::Event&) { ++closings; });
        stage->addChild(screen);
        screen->validate();
        (void)takeSounds();
        return screen;
    }
    // The control must already have a fake player: the cast result is dereferenced without a
    // check.
    static common::testing::FakeControlPlayer& playerOf(const common::SspjBasedControl& control)
    {
        return *dynamic_cast<common::testing::FakeControlPlayer*>(control.animePlayer());
    }
    // Issues a code and answers it.
    void issue(MigrationScreen& screen, const std::string& code)
    {
        // The button comes first because replyToLast answers the request that was sent last.
        screen.firstPage()->issueButton()->dispatchEventWith(engine::Button::TRIGGERED);
        data::CmdGetTransferCodeResp resp;
        resp.code = code;
        hub.replyToLast(resp);
    }
    // Gives null when the last message sent is of another type, so callers assert on it before
    // reading.
    [[nodiscard]] std::shared_ptr<data::CmdGetTransferCode> lastRequest() const
    {
        return std::dynamic_pointer_cast<data::CmdGetTransferCode>(hub.lastSent());
    }

    vesk::testing::HubStack hub;
    std::shared_ptr<common::testing::StockedAssets> root = std::make_shared<common::testing::StockedAssets>();
    engine::ListenerHandle closed;
    int closings = 0;
};

TEST_F(MigrationScreenTest, LeavingFromTheExplanationSendsNothing)
{
    const auto screen = open();
    EXPECT_EQ(metrics::Tracker::currentScreenName(), std::optional<std::string>("migration"));
    auto& bar = playerOf(*screen);
    EXPECT_EQ(bar.log.front(), "start /common_title_tutorial");
    const auto& page = screen->firstPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(playerOf(*page).log, (Lines{"start /common_foundation", "center"}));
    EXPECT_EQ(page->title, "データの引継ぎ");
    EXPECT_EQ(page->text,
              "現在、プレイされているゲームのデータを\n別の端末に移行する\n『引き継ぎコード』を発行します。");

    // Counted after opening, so the comparison at the end covers only what leaving might send.
    const auto sent = hub.sentCount();
    bar.tap(common::ScreenWithTitleBar::BACK_BUTTON);
    EXPECT_EQ(bar.log.back(), "label t_tutorial_end");
    // The tap only starts the end label. The closing event is expected after the animation has
    // finished, so without this call closings would stay 0.
    bar.finish();
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(hub.sentCount(), sent);
}

TEST_F(MigrationScreenTest, TheIssueButtonSendsTheTransferableDataAndShowsTheCode)
{
    // Three entries are stored but only two may be transferred: loginData has to stay behind.
    hub.store->store = {{"tutorialFlags", R"({"home":true})"},
                        {"setting", R"({"bgmVolume":0.2,"seVolume":0.2,"voiceVolume":0.6})"},
                        {"loginData", R"({"playerId":7})"}};
    const auto screen = open();
    issue(*screen, "ABCDEFGHJKMN");
    // Exactly one sound is expected, which works because open() has already dropped the earlier
    // ones.
    EXPECT_EQ(takeSounds(), Lines{"se_002"});
    const auto request = lastRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->transferData, Vesk::transferableDefaults());
    // Both sides are parsed so that key order and spacing do not matter. It also shows that the
    // stored JSON texts are nested as objects and not as quoted strings.
    EXPECT_EQ(nlohmann::json::parse(request->transferData.value()),
              nlohmann::json::parse(R"({"tutorialFlags":{"home":true},)"
                                    R"("setting":{"bgmVolume":0.2,"seVolume":0.2,"voiceVolume":0.6}})"));

    const auto& page = screen->codePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(screen->state(), State::CodeShown);
    EXPECT_EQ(page->title, "IDは発行されてから24時間有効です");
    const std::string& text = page->textField()->text();
    EXPECT_TRUE(text.starts_with("引き継ぎID：\nABCDEFGHJKMN\n\n引き継ぎIDを発行いたしました。\n")) << text;
    EXPECT_TRUE(text.ends_with("＊このコードを第三者へ公開することは絶対に禁止です。\n\n"));
    EXPECT_EQ(page->textField()->format().horizontalAlign, engine::HAlign::Left);

    auto& bar = playerOf(*screen);
    // Confirming removes the code page at once, while the screen itself waits for the title bar's
    // end animation.
    playerOf(*page).tap(MigrationCodeDialog::OK_PART);
    EXPECT_EQ(screen->codePage(), nullptr);
    EXPECT_EQ(bar.log.back(), "label t_tutorial_end");
    bar.finish();
    EXPECT_EQ(closings, 1);
}

TEST_F(MigrationScreenTest, EveryVisitRequestsANewCodeWithWhatIsStored)
{
    for (int visit = 0; visit < 2; ++visit) {
        const auto screen = open();
        // Taken after open(), so the difference of one is the request made by the button. With
        // nothing stored, the data sent is an empty object, not an absent value.
        const auto sent = hub.sentCount();
        issue(*screen, "CODE" + std::to_string(visit));
        EXPECT_EQ(hub.sentCount(), sent + 1);
        EXPECT_EQ(lastRequest()->transferData, "{}");
        screen->removeFromParent(true);
    }
}

TEST_F(MigrationScreenTest, AReplyAfterLeavingIsIgnored)
{
    const auto screen = open();
    screen->firstPage()->issueButton()->dispatchEventWith(engine::Button::TRIGGERED);
    // Back is tapped while the request is still waiting. The end animation is never finished here,
    // so the screen is still Closing when the late reply arrives, and the reply must neither open
    // the code page nor change that state.
    playerOf(*screen).tap(common::ScreenWithTitleBar::BACK_BUTTON);
    data::CmdGetTransferCodeResp resp;
    resp.code = std::string("LATE");
    hub.replyToLast(resp);
    EXPECT_EQ(screen->codePage(), nullptr);
    EXPECT_EQ(screen->state(), State::Closing);
}

} // namespace
} // namespace vesk::migration
