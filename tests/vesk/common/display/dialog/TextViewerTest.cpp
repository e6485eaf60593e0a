/*
 * Shows the text viewer in its two forms, with an OK part or with agree and disagree buttons, and
 * checks the events, sounds and texts of each. The fixture's show() puts a viewer straight on the
 * stage and logs its events in order, so the tests compare whole lists. A second fixture installs
 * the real theme on a renderer and compares the drawn HTML text with a stored picture.
 */
#include "vesk/common/display/dialog/TextViewer.hpp"

#include "DialogTestSupport.hpp"
#include "vesk/common/display/VeskTheme.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ScrollText.hpp"
#include "engine/ui/UiTestSupport.hpp"
#include "support/GoldenImage.hpp"

namespace vesk::common {
namespace {

using testing::ControlTest;

class TextViewerTest : public ControlTest {
protected:
    std::shared_ptr<TextViewer> show(bool useOk, bool closeOnTap)
    {
        auto viewer = std::make_shared<TextViewer>(assets, useOk, closeOnTap);
        // All four events are listened to in both forms, so an unexpected one shows up in the list
        // and fails the comparison.
        for (const char* type :
             {TextViewer::HIDDEN, TextViewer::ACCEPT, TextViewer::REJECT, SspjBasedControl::CLOSED}) {
            listeners.push_back(
                viewer->addEventListener(type, [this, type](engine::Event&) { events.emplace_back(type); }));
        }
        stage->addChild(viewer);
        viewer->validate();
        return viewer;
    }

    std::shared_ptr<IAssets> assets = testing::emptyAssets();
    std::vector<std::string> events;
    std::vector<engine::ListenerHandle> listeners;
};

TEST_F(TextViewerTest, OkEitherHidesOrCloses)
{
    struct Row {
        bool closeOnTap;
        const char* sound;
        const char* event;
        bool closed;
    };
    for (const Row& row : {Row{false, "se_001", "HIDDEN", false}, Row{true, "se_002", "closed", true}}) {
        SCOPED_TRACE(row.event);
        events.clear();
        const auto viewer = show(true, row.closeOnTap);
        auto& player = lastPlayer();
        // There is no range entry in the log: the viewer rests on its anime and plays no opening.
        EXPECT_EQ(player.log, (std::vector<std::string>{"start /common_foundation_2", "center"}));
        EXPECT_EQ(player.display()->y(), -50);
        EXPECT_EQ(player.parts->at(TextViewer::OK_PART).objectType, "button");
        // With the OK part in use, the agree button is not created and its getter gives null.
        EXPECT_EQ(viewer->agreeButton(), nullptr);

        player.tap(TextViewer::OK_PART);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{row.sound});
        EXPECT_EQ(events, std::vector<std::string>{row.event});
        EXPECT_EQ(viewer->disposed(), row.closed);
        // The first row leaves its viewer open, so the stage is cleared before the second one is
        // shown.
        stage->removeChildren(true);
    }
}

TEST_F(TextViewerTest, AgreeAndDisagreeSendTheirEventAndCloseWithoutFurtherSound)
{
    struct Row {
        bool agree;
        const char* sound;
        const char* event;
    };
    for (const Row& row : {Row{true, "se_001", "ACCEPT"}, Row{false, "se_002", "REJECT"}}) {
        SCOPED_TRACE(row.event);
        events.clear();
        const auto viewer = show(false, false);
        auto& player = lastPlayer();
        // The flag is optional, so it is checked for a value before it is read. The viewer has to
        // set it to false itself; leaving it unset is not enough.
        ASSERT_TRUE(player.parts->at(TextViewer::OK_PART).visible.has_value());
        EXPECT_FALSE(*player.parts->at(TextViewer::OK_PART).visible);
        const auto button = row.agree ? viewer->agreeButton() : viewer->disagreeButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->x(), row.agree ? 80 : 386);
        EXPECT_EQ(button->y(), 906);
        button->validate();
        testing::tapCentre(*stage, *button);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{row.sound});
        // The answer comes first and closed second. The single sound above belongs to the tap, so
        // closing adds none of its own.
        EXPECT_EQ(events, (std::vector<std::string>{row.event, "closed"}));
        EXPECT_TRUE(viewer->disposed());
        EXPECT_EQ(stage->numChildren(), 0U);
    }
}

TEST_F(TextViewerTest, SettingsOfTheFirstShowHoldAndANewTextShowsFromTheTop)
{
    auto viewer = std::make_shared<TextViewer>(assets, false, false);
    viewer->setTitle("利用規約");
    // Font size and leading are set before the viewer reaches the stage, because the first show
    // fixes them.
    viewer->scrollTextFontSize = 12;
    viewer->scrollTextLeading = -5;
    std::string longText;
    // 200 lines make the text much taller than its window, which the scroll check below depends
    // on.
    for (int i = 0; i < 200; ++i) {
        longText += "第" + std::to_string(i) + "条 本規約は長い文章です。\n";
    }
    viewer->setText(longText);
    stage->addChild(viewer);
    viewer->validate();
    EXPECT_EQ(viewer->titleField()->text(), "利用規約");
    EXPECT_EQ(viewer->titleField()->format().size, 30);
    auto& scroll = *viewer->scrollText();
    scroll.validate();
    EXPECT_EQ(scroll.text(), longText);
    EXPECT_EQ(scroll.field().format().size, 12);
    EXPECT_EQ(scroll.field().format().leading, -5);
    EXPECT_FALSE(scroll.field().isHtml());

    // Without room to scroll, scrollTo would leave the position at 0 and the later check for a
    // return to the top would prove nothing.
    ASSERT_GT(scroll.maxVerticalScrollPosition(), 100);
    scroll.scrollTo(0, 100);
    // After the first show, a changed isHTML or font size has no effect: the size stays 12 and the
    // new text, tags included, is treated as plain. Text and title themselves still change.
    viewer->isHTML = true;
    viewer->scrollTextFontSize = 40;
    viewer->setText("<p>次の文章</p>");
    viewer->setTitle("お知らせ");
    scroll.validate();
    EXPECT_EQ(scroll.verticalScrollPosition(), 0);
    EXPECT_EQ(viewer->titleField()->text(), "お知らせ");
    EXPECT_EQ(scroll.field().format().size, 12);
    EXPECT_FALSE(scroll.field().isHtml());
}

// A legal text in the HTML subset, drawn headless and compared with the golden picture.
class TextViewerPictureTest : public ControlTest {
protected:
    // The theme is shared by the whole program. It is removed in the destructor's body, while the
    // renderer it was built with is still alive, as members are destroyed after the body.
    ~TextViewerPictureTest() override { engine::Theme::install(nullptr); }

    engine::testing::GlTestContext gl{640, 1136};
    std::shared_ptr<VeskTheme> theme = VeskTheme::install(gl.renderer.get());
};

TEST_F(TextViewerPictureTest, DrawsTheHtmlSubset)
{
    auto viewer = std::make_shared<TextViewer>(testing::emptyAssets(), true, false);
    // isHTML has to be set before the viewer is shown, as later changes are ignored.
    viewer->isHTML = true;
    viewer->setTitle("利用規約");
    // The sample mixes paragraphs, an underline, a line break, a link and a pre block with
    // repeated spaces and its own line break, so one picture covers them together.
    viewer->setText("<p>第1条（適用）</p><p>本規約は、<u>すべての利用者</u>に適用されます。<br>"
                    "詳しくは<a href=\"https://example.com/terms\">こちら</a>をご覧ください。</p>"
                    "<pre>  整形済み   テキスト\n    二行目</pre><p>以上</p>");
    stage->addChild(viewer);
    engine::testing::advanceFrames(*stage, 2);
    viewer->validate();

    vesk::testing::expectMatchesGolden(gl.renderer->snapshotStage(*stage), "vesk/common/text_viewer_html.png",
                                       "vesk_text_viewer");
}

} // namespace
} // namespace vesk::common
