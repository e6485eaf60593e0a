/*
 * Drives the network overlay through the events of a plain dispatcher that stands in for the
 * channel: a count of waiting responses and an error with an optional reply. Waiting fades the
 * overlay in, an error shows a picture that a tap dismisses towards the title, and a maintenance
 * reply opens a dialog whose closing quits. The fixture counts the calls to the return and quit
 * callbacks, and moves time by stepping the juggler.
 */
#include "vesk/common/display/NetworkView.hpp"

#include "ControlTestSupport.hpp"
#include "support/FakeAssets.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/WsClient.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::common {
namespace {

class NetworkViewTest : public testing::ControlTest {
protected:
    NetworkViewTest()
    {
        assets->putTexture(NetworkView::LOADING_IMG,
                           engine::Texture::fromColor(*gl.renderer, 64, 32, 0xFFFFFFFF));
        assets->putTexture(NetworkView::ERROR_IMG,
                           engine::Texture::fromColor(*gl.renderer, 200, 100, 0xFFFF0000));
        view = std::make_shared<NetworkView>(assets,
                                             NetworkView::Context{&channel, &juggler,
                                                                  [this](engine::DisplayObject&) {
                                                                      // Returning true tells the view that the return was
                                                                      // accepted; a second tap must then not ask again.
                                                                      ++returns;
                                                                      return true;
                                                                  },
                                                                  [this] { ++quits; },
                                                                  [this](std::shared_ptr<OkDialog> dialog) {
                                                                      popUps.addPopUp(dialog);
                                                                      dialog->validate();
                                                                  }});
        stage->addChild(std::make_shared<engine::Quad>(640, 1136)); // the screens below
        // Put under the full-screen quad on purpose, so a test can see the view move itself to the
        // top when it is shown.
        stage->addChildAt(view, 0);
        view->setVisible(false);
    }

    void count(int n) { channel.dispatchEventWith(net::WsClient::NUM_WAITING_RESPONSES_CHANGED, false, n); }
    void error(std::shared_ptr<data::Message> reply)
    {
        channel.dispatchEventWith(net::WsClient::ERROR, false, std::move(reply));
    }
    void tap()
    {
        // The point lies above the error picture, which covers y 518 to 618, so the tap must count
        // anywhere on the overlay.
        stage->touchAt(1, engine::TouchPhase::Began, {320, 300});
        stage->touchAt(1, engine::TouchPhase::Ended, {320, 300});
    }
    [[nodiscard]] bool errorShown() const { return view->errorImage()->visible(); }

    engine::testing::GlTestContext gl{64, 64};
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    engine::EventDispatcher channel;
    std::shared_ptr<NetworkView> view;
    int returns = 0;
    int quits = 0;
};

TEST_F(NetworkViewTest, FollowsTheChannelThroughWaitsErrorsAndMaintenance)
{
    EXPECT_FLOAT_EQ(view->loadingImage()->x(), 430);
    EXPECT_FLOAT_EQ(view->loadingImage()->y(), 1080);
    // The 200 by 100 picture is centred on the 640 by 1136 stage: (640 - 200) / 2 = 220 and (1136
    // - 100) / 2 = 518.
    EXPECT_FLOAT_EQ(view->errorImage()->x(), 220);
    EXPECT_FLOAT_EQ(view->errorImage()->y(), 518);

    // 0, 1, 2, 1, 0: one show, one fade, hidden at the end.
    count(1);
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(stage->childAt(stage->numChildren() - 1).get(), view.get());
    EXPECT_FLOAT_EQ(view->alpha(), 0);
    EXPECT_TRUE(view->loadingImage()->visible());
    EXPECT_FALSE(errorShown());
    juggler.advanceTime(1.5);
    // After 1.5 s the fade is at half of the 0.8 that an error shows at once.
    EXPECT_NEAR(view->alpha(), 0.4, 1e-5);
    count(2);
    count(1);
    // Going from 1 to 2 and back must not start a second fade beside the one running.
    EXPECT_EQ(juggler.size(), 1U);
    juggler.advanceTime(0.5);
    // Falls to zero before the fade is over, so the view has to hide and drop the fade short of
    // its full alpha.
    count(0);
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(view->fading());
    EXPECT_LT(view->alpha(), NetworkView::MAX_ALPHA);

    // An error reply: the error picture at 0.8; one tap returns to the title once.
    auto reply = std::make_shared<data::CmdErrorOnServer>();
    error(reply);
    EXPECT_TRUE(view->visible());
    EXPECT_FLOAT_EQ(view->alpha(), 0.8F);
    EXPECT_TRUE(errorShown());
    EXPECT_FALSE(view->loadingImage()->visible());
    EXPECT_TRUE(view->isErrorMode());
    tap();
    tap();
    EXPECT_EQ(returns, 1);
    EXPECT_FALSE(view->followsTouches());
}

TEST_F(NetworkViewTest, ANewRequestLeavesErrorModeAndItsReplyHides)
{
    error(nullptr);
    count(1);
    EXPECT_FALSE(view->isErrorMode());
    // The picture stays up although the mode has ended, so it is the mode and not the picture that
    // decides whether a tap returns.
    EXPECT_TRUE(errorShown());
    tap();
    EXPECT_EQ(returns, 0);
    count(0);
    EXPECT_FALSE(view->visible());

    // An unanswered request after an error: the channel's stall raises ERROR, and a tap leads out.
    error(nullptr);
    count(1);
    error(nullptr);
    EXPECT_TRUE(view->isErrorMode());
    tap();
    EXPECT_EQ(returns, 1);
}

TEST_F(NetworkViewTest, MaintenanceShowsTheMessageAndItsClosingQuits)
{
    struct Case {
        data::String message;
        std::string shown;
    };
    // A missing message and an empty one both fall back to the built-in text; others are shown
    // byte for byte, even when they are very long or not valid UTF-8.
    const Case cases[] = {{std::string(), NetworkView::MAINTENANCE_MESSAGE},
                          {std::nullopt, NetworkView::MAINTENANCE_MESSAGE},
                          {std::string("Back at 15:00"), "Back at 15:00"},
                          {std::string(100000, 'm') + "\xFF\xFE", std::string(100000, 'm') + "\xFF\xFE"}};
    int expectedQuits = 0;
    for (const auto& c : cases) {
        auto reply = std::make_shared<data::CmdServerMaintenance>();
        reply->message = c.message;
        error(reply);
        const auto dialog = view->maintenanceDialog();
        ASSERT_NE(dialog, nullptr);
        auto& player = lastPlayer();
        // Ends the opening range of the dialog. Opening alone must not quit, which the count
        // checks before the button is tapped.
        player.finish();
        const auto field = std::dynamic_pointer_cast<engine::TextField>(dialog->messageField());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(quits, expectedQuits);
        player.tap("popup_ok_btn");
        // The quit waits for the closing range to end, so the tap needs this second finish().
        player.finish();
        EXPECT_EQ(quits, ++expectedQuits);
    }
}

TEST_F(NetworkViewTest, ClearAndDisposeStopEverything)
{
    count(1);
    // Hides the view and stops its fade in mid-wait; the second clear() below shows that it also
    // leaves error mode.
    view->clear();
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(view->fading());
    error(nullptr);
    view->clear();
    EXPECT_FALSE(view->isErrorMode());

    count(1);
    view->dispose();
    EXPECT_EQ(juggler.size(), 0U);
    // The channel outlives the view here, so events sent after the disposal must no longer change
    // its state.
    error(nullptr);
    count(0);
    EXPECT_FALSE(view->isErrorMode());
}

TEST(NetworkViewPictures, MissingPicturesStillGiveAnOverlayThatSwallowsTouches)
{
    engine::Juggler juggler;
    engine::EventDispatcher channel;
    // No assets and empty callbacks: the view must be built without pictures and without calling
    // what it was not given.
    auto view = std::make_shared<NetworkView>(nullptr, NetworkView::Context{&channel, &juggler, {}, {}, {}});
    EXPECT_EQ(view->loadingImage(), nullptr);
    // The cast gives the event data the same type that the fixture's error() sends; a bare nullptr
    // would carry another type.
    channel.dispatchEventWith(net::WsClient::ERROR, false, std::shared_ptr<data::Message>());
    EXPECT_TRUE(view->isErrorMode());
    auto stage = std::make_shared<engine::Stage>(640, 1136);
    stage->addChild(view);
    // Child 0 takes the touch in a corner, so the overlay covers the screens below even with no
    // picture to show.
    EXPECT_EQ(stage->hitTest({10, 10}, true), view->childAt(0).get());
}

} // namespace
} // namespace vesk::common
