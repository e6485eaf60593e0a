/*
 * Drives the root frame from its boot screen through the screens of the game, with fake parts in
 * place of the real views and a scripted server behind the channel. The fixture connects the
 * channel, hands the fakes to the frame and starts it; a test then fires the boot's "end" event
 * and steps the stage so that transitions finish. Checks read the active screen, what the fakes
 * recorded and the requests sent. The tutorial flags and the initial data have to be set before
 * "end", because that is where the first screen is chosen.
 */
#include "vesk/OuterFrame.hpp"

#include "vesk/HubStack.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/placeholder/PlaceholderScreen.hpp"
#include "vesk/placeholder/PlaceholderScreens.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "engine/display/Stage.hpp"
#include "engine/ui/Component.hpp"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using Lines = std::vector<std::string>;

// Stands in for the header, footer and marquee. The two calls whose order matters go to the shared
// log; the others just leave their last value for the test to read.
class FakeUiFrame final : public OuterFrame::UiFrame {
public:
    explicit FakeUiFrame(Lines& log) : log_(log) {}
    std::shared_ptr<engine::DisplayObject> view() const override { return view_; }
    void initialize() override { log_.push_back("ui initialize"); }
    void refresh() override { log_.push_back("ui refresh"); }
    void setButtonsEnabled(bool enabled) override { enabled_ = enabled; }
    bool buttonsEnabled() const override { return enabled_; }
    void setUpperPaneVisible(bool visible) override { upper = visible; }
    void setUnderPaneVisible(bool visible) override { under = visible; }
    void setMarqueeTexts(std::shared_ptr<std::vector<std::string>> list) override
    {
        // New texts reset the started flag, so a test that finds it true knows startMarquee came
        // after the latest texts and not before them.
        texts = std::move(list);
        started = false;
    }
    void startMarquee() override { started = true; }
    std::shared_ptr<common::CommonUIFrame> frame() const override { return nullptr; }

    bool upper = true;
    bool under = true;
    bool started = false;
    std::shared_ptr<std::vector<std::string>> texts;

private:
    Lines& log_;
    std::shared_ptr<engine::Component> view_ = std::make_shared<engine::Component>();
    bool enabled_ = true;
};

// Network overlay that counts its clears in the fixture's counter. The count therefore survives
// the overlay, which the frame drops on a return to the title.
class FakeOverlay final : public OuterFrame::Overlay {
public:
    explicit FakeOverlay(int& clears) : clears_(clears) {}
    std::shared_ptr<engine::DisplayObject> view() const override { return view_; }
    void clear() override { ++clears_; }

private:
    int& clears_;
    std::shared_ptr<engine::Component> view_ = std::make_shared<engine::Component>();
};

// Builds a list for positions 1 to 42 with 7 left out, so 41 entries. The first text carries the
// position, "text 34" for 34, which lets a test tell from the text which list was chosen; the gap
// at 7 serves the case of an id without a list.
data::CmdGetMarqueeListResp marqueeReply()
{
    data::CmdGetMarqueeListResp reply;
    reply.marqueeListMap.emplace();
    for (int position = 1; position <= 42; ++position) {
        if (position != 7) {
            reply.marqueeListMap->push_back(
                {std::to_string(position), {"text " + std::to_string(position), "second"}});
        }
    }
    return reply;
}

// Stamina is a parameter because the prologue test looks for the same number in the request that
// follows.
data::CmdGetPlayerInfoResp playerInfo(data::Uint stamina)
{
    data::CmdGetPlayerInfoResp reply;
    reply.playerId = 5;
    reply.userStatus = std::make_shared<data::CmddUserStatus>();
    reply.userStatus->stamina = stamina;
    return reply;
}

// Holds the frame, its stage and the recorders that the fake parts write to. The factories capture
// this fixture, so what they make last can be reached through boot, ui and reloadDone.
class OuterFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The channel must be connected before the frame starts, since the end of the boot sends
        // requests over it.
        stack.connect();
        OuterFrame::Parts parts;
        parts.bootScreen = [this](const OuterFrame::Assets&, bool skip) {
            log.push_back(skip ? "boot skip" : "boot full");
            // Each boot replaces this pointer, so after a return to the title it means the second
            // boot screen, and "end" has to be sent to that one.
            boot = std::make_shared<engine::Component>();
            return boot;
        };
        parts.uiFrame = [this](const OuterFrame::Assets&, engine::EventDispatcher&) {
            auto made = std::make_unique<FakeUiFrame>(log);
            // The frame owns the object and the fixture keeps a bare pointer. A second call of
            // this factory would overwrite it, which is how a test can tell that the common frame
            // was not built again.
            ui = made.get();
            return made;
        };
        parts.networkView = [this](const OuterFrame::Assets&) {
            log.push_back("network view");
            return std::make_unique<FakeOverlay>(clears);
        };
        parts.reloadTitle = [this](const OuterFrame::Assets&,
                                   std::function<void(std::vector<std::string>)> done) {
            log.push_back("reload title");
            // The callback is held instead of run, so the test decides when the title has finished
            // reloading and with which list.
            reloadDone = std::move(done);
        };
        parts.overlayParent = [this] { return stage.get(); };
        parts.stopVoice = [this] { ++voiceStops; };
        // Replaces the factory of one screen to note which screen id the channel reports at the
        // moment the screen is built, then builds the usual placeholder.
        parts.screens["quest"] = [this] {
            built.push_back("quest while " + Vesk::wsClient().activeScreenId());
            return placeholder::factoryOf("quest")();
        };
        frame = std::make_shared<OuterFrame>(std::move(parts));
        stage->addChild(frame);
        // The assets may be null here because none of the fake factories reads them.
        frame->start(nullptr);
    }
    void TearDown() override { stage->dispose(); }

    // The default of 20 steps of 0.05 s is one second of stage time, enough for the transitions in
    // these tests to finish. Checks on a transition in progress must come before this call.
    void frames(int n = 20)
    {
        for (int i = 0; i < n; ++i) {
            stage->advanceTime(0.05);
        }
    }
    // Ends the boot with both story tutorials done: home with the footer on.
    void bootIntoHome()
    {
        // With both flags set the boot ends at home. Leaving out the second leads to the story
        // list and leaving out both leads to the prologue, as the later tests show.
        Vesk::completeTutorial("0thStoryTutorial");
        Vesk::completeTutorial("1stStoryTutorial");
        Vesk::isInitialDataLoaded = true;
        // The marquee lists are handed over directly, so no server reply has to be played before
        // home can ask for its own.
        frame->initMarqueeListMap(std::make_shared<data::CmdGetMarqueeListResp>(marqueeReply()));
        boot->dispatchEventWith("end");
        frames();
    }
    [[nodiscard]] const std::string& active() const { return frame->screenNavigator().activeScreenId(); }
    [[nodiscard]] placeholder::PlaceholderScreen& screen() const
    {
        // The cast to a reference throws std::bad_cast when the active screen is of another type,
        // so a wrong screen fails the test at once.
        return dynamic_cast<placeholder::PlaceholderScreen&>(*frame->screenNavigator().activeScreen());
    }
    void show(const std::string& id)
    {
        frame->screenNavigator().showScreen(id);
        frames();
    }

    // Declared first and so destroyed last: the frame and the stage are gone before its destructor
    // resets the hub.
    testing::HubStack stack;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    std::shared_ptr<OuterFrame> frame;
    std::shared_ptr<engine::Component> boot;
    FakeUiFrame* ui = nullptr;
    std::function<void(std::vector<std::string>)> reloadDone;
    Lines log;
    Lines built;
    int clears = 0;
    int voiceStops = 0;
};

TEST_F(OuterFrameTest, BothFlagsShowHomeWithTheFooterOn)
{
    // Before "end" the boot screen is the only part that has logged anything.
    EXPECT_EQ(log, (Lines{"boot full"}));
    bootIntoHome();
    EXPECT_EQ(active(), "home");
    EXPECT_TRUE(ui->buttonsEnabled());
    // The frame must both detach the boot screen and dispose it; the fixture's own pointer keeps
    // the object alive for these two checks.
    EXPECT_EQ(boot->parent(), nullptr);
    EXPECT_TRUE(boot->disposed());
    // The order is part of the contract: the common frame is initialised, then refreshed, and the
    // network view follows.
    EXPECT_EQ(log, (Lines{"boot full", "ui initialize", "ui refresh", "network view"}));
    EXPECT_EQ(frame->currentMarqueePositionId(), 1u) << "home asks for its own";
}

// One step of a walk: the screen it starts on, the event that screen leaves with and the screen
// expected next. atOnce marks steps that must run without a transition.
struct Route {
    std::string from;
    std::string event;
    std::string to;
    bool atOnce;
};

// Walks one long chain in which each row starts where the previous one ended: eleven menus there
// and back make 22 steps, and the list below adds 8.
TEST_F(OuterFrameTest, EveryLeavingEventLeadsToItsNextScreen)
{
    bootIntoHome();
    std::vector<Route> routes;
    for (const char* menu : {"library", "characterList", "profile", "itemBox", "miscMenu", "tutorialMenu",
                             "friendMenu", "rule", "migration", "missionBingo", "shop"}) {
        routes.push_back({"home", menu, menu, false});
        routes.push_back({menu, "closed", "home", false});
    }
    // Covers exits that depend on the event or the way in: adv returns to the story on "close" but
    // goes home on "home", and a shop opened from gacha still closes to home.
    const std::vector<Route> rest = {{"home", "story", "story", false}, {"story", "adv", "adv", false},
                                     {"adv", "close", "story", false},  {"story", "adv", "adv", false},
                                     {"adv", "home", "home", false},    {"home", "gacha", "gacha", false},
                                     {"gacha", "shop", "shop", false},  {"shop", "closed", "home", false}};
    routes.insert(routes.end(), rest.begin(), rest.end());
    for (const auto& route : routes) {
        // Stops the walk at the first wrong turn, since all later rows would start from the wrong
        // screen and report errors of their own.
        ASSERT_EQ(active(), route.from);
        ASSERT_TRUE(screen().leave(route.event)) << route.from << " " << route.event;
        frames();
        EXPECT_EQ(active(), route.to) << route.from << " " << route.event;
    }
}

// Follows the quest screens through each outcome: a closed battle returns to the hex map, while
// win and lose both end at the quest list.
TEST_F(OuterFrameTest, TheQuestRoadSwitchesToAndFromBattleAtOnce)
{
    bootIntoHome();
    show("quest");
    EXPECT_EQ(built, (Lines{"quest while quest"})) << "the channel knows the screen before it is built";
    const std::vector<Route> road = {
        {"quest", "hexMap", "hexMap", false}, {"hexMap", "battle", "battle", true},
        {"battle", "close", "hexMap", true},  {"hexMap", "win", "win", false},
        {"win", "close", "quest", false},     {"quest", "hexMap", "hexMap", false},
        {"hexMap", "battle", "battle", true}, {"battle", "lose", "lose", false},
        {"lose", "close", "quest", false},    {"quest", "hexMap", "hexMap", false},
        {"hexMap", "close", "quest", false},  {"quest", "close", "home", false}};
    for (const auto& route : road) {
        ASSERT_EQ(active(), route.from);
        ASSERT_TRUE(screen().leave(route.event));
        // Must be read before any frame runs, because afterwards a transition has finished and
        // both kinds of step look the same. hexMap to battle and battle back to hexMap are the
        // steps without one; battle to lose has one again.
        EXPECT_EQ(frame->screenNavigator().isTransitionActive(), !route.atOnce)
            << route.from << " " << route.event;
        frames();
        EXPECT_EQ(active(), route.to);
    }
}

// What the frame should show around a screen. A marquee of 0 means that the screen has none.
struct PaneCase {
    std::string id;
    bool upper;
    bool under;
    std::uint32_t marquee;
};

class OuterFramePaneTest : public OuterFrameTest, public ::testing::WithParamInterface<PaneCase> {};

TEST_P(OuterFramePaneTest, PanesAndMarqueeFollowTheScreen)
{
    bootIntoHome();
    const auto& c = GetParam();
    // Counted after the boot, so that the stops caused by reaching home are left out and exactly
    // one more is expected for this screen change.
    const auto stops = voiceStops;
    // Puts a story parameter in the slot before the adv screen is shown; the other cases are shown
    // with nothing prepared.
    if (c.id == "adv") {
        frame->screenArgs()->nextScreenParameter =
            std::make_shared<screenparam::ADVScreenParam>("story_main/x", std::nullopt, std::nullopt, "");
    }
    show(c.id);
    EXPECT_EQ(active(), c.id);
    EXPECT_EQ(ui->upper, c.upper);
    EXPECT_EQ(ui->under, c.under);
    EXPECT_EQ(frame->currentMarqueePositionId(), c.marquee);
    EXPECT_EQ(voiceStops, stops + 1);
    // With no marquee there may be no texts to look at. For "story" the id is 18, so the first
    // text has to be "text 18" and the marquee must be running.
    if (c.marquee != 0) {
        ASSERT_TRUE(ui->texts);
        EXPECT_EQ(ui->texts->front(), "text " + std::to_string(c.marquee));
        EXPECT_TRUE(ui->started);
    }
}

// The panes and the marquee vary independently: library hides the upper pane yet has marquee 15,
// and tutorialMenu shows both panes with no marquee. One cannot be derived from the other, so a
// new screen needs all three values.
INSTANTIATE_TEST_SUITE_P(
    Screens, OuterFramePaneTest,
    ::testing::Values(PaneCase{"story", true, true, 18}, PaneCase{"adv", false, false, 0},
                      PaneCase{"quest", true, true, 23}, PaneCase{"hexMap", true, false, 0},
                      PaneCase{"battle", false, false, 0}, PaneCase{"win", false, false, 0},
                      PaneCase{"lose", false, false, 0}, PaneCase{"shop", true, true, 34},
                      PaneCase{"itemBox", true, true, 2}, PaneCase{"characterList", true, true, 4},
                      PaneCase{"miscMenu", true, true, 6}, PaneCase{"friendMenu", true, true, 8},
                      PaneCase{"profile", true, true, 13}, PaneCase{"missionBingo", true, true, 14},
                      PaneCase{"library", false, true, 15}, PaneCase{"migration", true, true, 16},
                      PaneCase{"rule", true, true, 17}, PaneCase{"closet", true, true, 40},
                      PaneCase{"gacha", true, true, 30}, PaneCase{"tutorialMenu", true, true, 0}));

// A urn with an optional affiliation, and the screen that should be active afterwards.
struct UrnCase {
    std::string urn;
    std::optional<std::string> affiliation;
    std::string screen;
    // What the destination found in the slot; empty when nothing may change.
    std::string received;
};

class OuterFrameUrnTest : public OuterFrameTest, public ::testing::WithParamInterface<UrnCase> {};

TEST_P(OuterFrameUrnTest, UrnsChooseAmongTheFixedScreens)
{
    bootIntoHome();
    // Starts from a screen that no urn in the table leads to, so staying put cannot be mistaken
    // for a successful jump.
    show("closet");
    const auto before = frame->screenNavigator().activeScreen();
    const auto& c = GetParam();
    frame->navigateToUrn(c.urn, c.affiliation);
    frames();
    EXPECT_EQ(active(), c.screen);
    // A rejected urn must leave no trace: the same screen object is still active, not a rebuilt
    // one, and no parameter is waiting for the next screen to pick up.
    if (c.received.empty()) {
        EXPECT_EQ(frame->screenNavigator().activeScreen(), before);
        EXPECT_FALSE(frame->screenArgs()->nextScreenParameter.has_value());
    } else if (c.screen == "home") {
        const auto kept = frame->screenArgs()->parameterAs<screenparam::ScreenJumpParam>();
        ASSERT_TRUE(kept) << "the home screen does not read the slot";
        // Home leaves the parameter in the slot, so it is checked there. The other destinations
        // report what they received.
        EXPECT_EQ(kept->urn(), c.urn);
    } else {
        EXPECT_EQ(screen().received(), c.received);
    }
}

// The second field selects the screen and the first is not looked at: "other:quest:area:2" opens
// quest, while "urn:x:mail" goes nowhere. Case matters, so "Shop" is rejected. A screen may have
// another name than its field, as adv opens story and mission opens missionBingo. The affiliation
// reaches the shop's parameter but not the one for gacha, though both cases pass "banner3".
INSTANTIATE_TEST_SUITE_P(
    Urns, OuterFrameUrnTest,
    ::testing::Values(
        UrnCase{"urn:x:mail", std::nullopt, "closet", ""},
        UrnCase{"urn:mail:inbox", std::nullopt, "closet", ""},
        UrnCase{"urn:unknown", std::nullopt, "closet", ""}, UrnCase{"nocolon", std::nullopt, "closet", ""},
        UrnCase{"urn:Shop:jewel", std::nullopt, "closet", ""},
        UrnCase{"urn:shop:jewel", "banner3", "shop", "ScreenJumpParam urn:shop:jewel affiliation banner3"},
        UrnCase{"urn:gacha:premium:costume", "banner3", "gacha", "ScreenJumpParam urn:gacha:premium:costume"},
        UrnCase{"other:quest:area:2", std::nullopt, "quest", "ScreenJumpParam other:quest:area:2"},
        UrnCase{"urn:adv:cloths", std::nullopt, "story", "ScreenJumpParam urn:adv:cloths"},
        UrnCase{"urn:mission:event", std::nullopt, "missionBingo", "ScreenJumpParam urn:mission:event"},
        UrnCase{"urn:home", std::nullopt, "home", "kept"}));

// Shows that the marquee works on its own copy of the stored texts, that an id already shown is
// not sent again, and that a screen change starts afresh.
TEST_F(OuterFrameTest, TheMarqueeGetsACopyOnceAndRestartsAfterAScreenChange)
{
    bootIntoHome();
    show("shop");
    ASSERT_EQ(frame->currentMarqueePositionId(), 34u);
    const auto first = ui->texts;
    // Empties the list the marquee was given. If it were the stored one, the second visit to the
    // shop would find no texts.
    first->clear();
    frame->requestMarquee(34);
    // Pointer equality is meant: repeating the current id must not produce even an equal new list.
    EXPECT_EQ(ui->texts, first) << "the shown id does nothing";
    frame->requestMarquee(7);
    // Position 7 is missing from the reply, so the request is dropped and the old id stays instead
    // of falling back to 0.
    EXPECT_EQ(frame->currentMarqueePositionId(), 34u) << "no list for 7";
    frame->requestMarquee(35);
    EXPECT_EQ(*ui->texts, (Lines{"text 35", "second"}));
    show("home");
    EXPECT_EQ(frame->currentMarqueePositionId(), 1u);
    show("shop");
    EXPECT_EQ(*ui->texts, (Lines{"text 34", "second"})) << "the stored list never changed";

    // Navigating to the active screen leaves it but clears the marquee.
    frame->navigateToUrn("urn:shop:bag");
    EXPECT_EQ(frame->currentMarqueePositionId(), 0u);
    EXPECT_FALSE(ui->texts);
    EXPECT_EQ(active(), "shop");
}

// Footer taps arrive as a "triggered" event whose data is the screen id. They are ignored until
// the initial data is loaded, and after that they build the target again even if it is already
// active.
TEST_F(OuterFrameTest, FooterTapsWaitForTheInitialDataThenRebuildTheDestination)
{
    boot->dispatchEventWith("end"); // no flags: the prologue's first fetch is awaited
    frames();
    // Home is a valid destination, so the missing initial data is what holds this tap back and
    // leaves no screen active.
    ui->view()->dispatchEventWith("triggered", false, std::string("home"));
    frames();
    EXPECT_EQ(active(), "");

    Vesk::isInitialDataLoaded = true;
    show("shop");
    const auto before = frame->screenNavigator().activeScreen();
    // Left in the slot on purpose: a tap has to discard it, and the "none" below proves that the
    // new shop did not receive it.
    frame->screenArgs()->nextScreenParameter = std::make_shared<screenparam::ScreenJumpParam>("urn:shop:key");
    const auto cleared = clears;
    ui->view()->dispatchEventWith("triggered", false, std::string("shop"));
    frames();
    EXPECT_EQ(active(), "shop");
    // Same id but another object, so the tap rebuilt the screen instead of ignoring a jump to
    // itself.
    EXPECT_NE(frame->screenNavigator().activeScreen(), before);
    EXPECT_EQ(clears, cleared + 1);
    EXPECT_EQ(screen().received(), "none");
    ui->view()->dispatchEventWith("triggered", false, std::string("library"));
    frames();
    EXPECT_EQ(active(), "shop") << "not a footer destination";
}

// Plays the first run from boot to story list: two fetches, then the start request that needs both
// replies, then the adv screen built from the server's answer.
TEST_F(OuterFrameTest, ThePrologueStartsTheStoryWithTheServersStamina)
{
    boot->dispatchEventWith("end");
    frames();
    const auto& sent = stack.extension.ws->sent;
    ASSERT_GE(sent.size(), 2u);
    // The sequence numbers are copied first because sent is a reference to the live list, and its
    // last entries change once a reply triggers another request.
    const int infoSeq = sent[sent.size() - 2].seq;
    const int marqueeSeq = sent.back().seq;
    EXPECT_EQ(sent[sent.size() - 2].no, data::CmdGetPlayerInfo::CMD);
    EXPECT_EQ(sent.back().no, data::CmdGetMarqueeList::CMD);
    // Answered in the reverse order of sending: the frame must wait for both replies, whichever
    // comes first.
    stack.reply(marqueeSeq, marqueeReply());
    stack.reply(infoSeq, playerInfo(17));
    EXPECT_TRUE(Vesk::isInitialDataLoaded);
    const auto start = std::dynamic_pointer_cast<data::CmdStartStory>(stack.lastSent());
    ASSERT_TRUE(start);
    EXPECT_EQ(start->id, OuterFrame::PROLOGUE_SCENARIO);
    // 17 comes from the player info reply, so the request carries the server's stamina and not a
    // default.
    EXPECT_EQ(start->staminaAtRequest, 17u);
    data::CmdStartStoryResp reply;
    // Present but empty lists, which appear below as "scenes 0 keys 0".
    reply.sceneList.emplace();
    reply.keyList.emplace();
    stack.replyToLast(reply);
    frames();
    EXPECT_EQ(active(), "adv");
    // The prologue cannot be left by the footer: the buttons are off, both panes are hidden and
    // the parameter says that the exit is disabled.
    EXPECT_FALSE(ui->buttonsEnabled());
    EXPECT_FALSE(ui->upper);
    EXPECT_FALSE(ui->under);
    EXPECT_EQ(screen().received(), "ADVScreenParam story_main/story_main_00/story_main_00 return "
                                   "urn:adv:main scenes 0 keys 0 exit disabled");

    // The end of the prologue closes into the story list.
    screen().leave("close");
    frames();
    EXPECT_EQ(active(), "story");
}

// A reply of the wrong type to the start request must raise the channel's error event and open no
// screen.
TEST_F(OuterFrameTest, AnUnexpectedStartReplyRaisesTheNetworkError)
{
    testing::EventLog errors;
    errors.watch(Vesk::wsClient(), {net::WsClient::ERROR});
    boot->dispatchEventWith("end");
    const auto& sent = stack.extension.ws->sent;
    stack.reply(sent[sent.size() - 2].seq, playerInfo(3));
    // Taking the last entry again works because the player info reply alone sends nothing: the
    // start request waits for the marquee reply as well.
    stack.reply(sent.back().seq, marqueeReply());
    stack.replyToLast(data::CmdErrorStatusMismatch{});
    EXPECT_EQ(errors.lines, (Lines{"ERROR:null"}));
    EXPECT_EQ(active(), "");
}

// With the prologue done but the first story tutorial still open, the boot leads to the story
// list. The buttons stay off there, unlike at home with both flags set.
TEST_F(OuterFrameTest, TheFirstStoryListOpensAtTheMainCategory)
{
    Vesk::completeTutorial("0thStoryTutorial");
    boot->dispatchEventWith("end");
    const auto& sent = stack.extension.ws->sent;
    stack.reply(sent[sent.size() - 2].seq, playerInfo(3));
    stack.reply(sent.back().seq, marqueeReply());
    frames();
    EXPECT_EQ(active(), "story");
    EXPECT_EQ(screen().received(), "ScreenJumpParam urn:adv:main");
    EXPECT_EQ(frame->currentMarqueePositionId(), 18u);
    EXPECT_FALSE(ui->buttonsEnabled());
}

// After a return to the title the network view is made anew, while the common frame is hidden and
// used again.
TEST_F(OuterFrameTest, ReturnToTitleBootsAgainWithoutUnpackingAndKeepsTheFrame)
{
    bootIntoHome();
    FakeUiFrame* const firstUi = ui;
    frame->returnToTitle();
    EXPECT_EQ(active(), "");
    ASSERT_TRUE(reloadDone);
    // A reload that reports a non-empty list is an error. The callback can still be called
    // afterwards, which the next line relies on.
    EXPECT_THROW(reloadDone({"START", "HOME"}), engine::Error);
    reloadDone({});
    EXPECT_EQ(frame->networkView(), nullptr);
    EXPECT_FALSE(ui->view()->visible());
    EXPECT_FALSE(ui->buttonsEnabled());
    EXPECT_EQ(log.back(), "boot skip");
    // The loaded data survives the return, so the second boot reaches home with no server reply
    // played.
    EXPECT_TRUE(Vesk::isInitialDataLoaded);

    boot->dispatchEventWith("end");
    frames();
    // The factory would have replaced ui if it had been called again, so equal pointers mean the
    // first frame was kept.
    EXPECT_EQ(ui, firstUi) << "one common frame for the run";
    EXPECT_TRUE(ui->view()->visible());
    EXPECT_NE(frame->networkView(), nullptr);
    EXPECT_EQ(active(), "home");
}

} // namespace
} // namespace vesk
