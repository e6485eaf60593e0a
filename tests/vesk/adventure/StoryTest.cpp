// The story menu screen and its selector over fake players and a hand-answered channel: the forced
// first visit, the unlock announcements of a first unforced visit, later visits and jumps, the
// "new" marks of the top and character views, the chapter list's pictures and the texture cache.

#include "vesk/adventure/StoryWorld.hpp"

#include "vesk/VeskScreenNavigator.hpp"
#include "vesk/adventure/display/ListItemRendererBase.hpp"
#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/screenparam/StoryScreenParam.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "vesk/common/display/AnimeControlPlayer.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"

#include <gtest/gtest.h>

namespace vesk::adventure {
namespace {

using screenparam::ScreenJumpParam;
using screenparam::StoryScreenParam;
using Lines = std::vector<std::string>;

// Runs the story menu screen against replies built by hand and checks what it asks for, plays,
// shows and hands on. A test sets its tutorial flags, opens the screen through openInFrame, lets
// the pending ranges finish with endRanges and then answers the waiting command with one of the
// reply builders below. The order matters: flags are set before the screen opens, and the screen
// must have sent a command before the test answers it. Results are read from the selector, the
// player's log, the recording frame and the shared screen arguments, whose parameter slot is both
// the way in and the way out.
constexpr const char* HANDED = "story_main/story_main_01/story_main_01_01";

// The root frame as the screen sees it: it records jumps and marquee requests.
class RecordingFrame final : public common::OuterFrameBase {
public:
    // Only the urn is kept; the second argument is dropped, so tests can compare destinations but
    // not what went with them.
    void navigateToUrn(const std::string& urn, const std::optional<std::string>&) override
    {
        urns.push_back(urn);
    }
    void requestMarquee(std::uint32_t positionId) override { marquees.push_back(positionId); }
    // There is no common UI in this world, so a screen placed in this frame has to manage with
    // null here.
    [[nodiscard]] std::shared_ptr<common::CommonUIFrame> ui() const override { return nullptr; }
    [[nodiscard]] VeskScreenNavigator& screenNavigator() override { return navigator_; }
    void pause() override {}
    void resume() override {}

    Lines urns;
    std::vector<std::uint32_t> marquees;

private:
    VeskScreenNavigator navigator_;
};

// Builds a story list reply from pairs of id and "new" flag, in the order given. That order
// counts, because the chapter list shows its rows in it and tests pick them by index.
std::shared_ptr<data::CmdGetStoryListResp> storyList(std::vector<std::pair<std::int32_t, bool>> entries)
{
    auto reply = std::make_shared<data::CmdGetStoryListResp>();
    // The list is an optional, so it is created even when no entries follow: the reply then holds
    // an empty list, not an absent one.
    reply->storyList.emplace();
    for (const auto& [id, isNew] : entries) {
        auto entry = std::make_shared<data::CmddStorySelector>();
        entry->id = id;
        entry->isNew = isNew;
        reply->storyList->push_back(entry);
    }
    return reply;
}

// Builds a reply with the given number of scenario rows. Row 1 has the id HANDED and is the only
// new one; row 2 ends in "_02". The "0" is fixed text, so ids keep their two-digit ending up to
// row 9. Zero rows give a present but empty list, which the screen answers with its "not open"
// pop-up.
std::shared_ptr<data::CmdGetStoryScenarioListResp> scenarios(int rows)
{
    auto reply = std::make_shared<data::CmdGetStoryScenarioListResp>();
    reply->storyScenarioList.emplace();
    for (int i = 1; i <= rows; ++i) {
        auto row = std::make_shared<data::CmddStoryScenarioSelector>();
        row->id = i == 1 ? HANDED : "story_main/story_main_01/story_main_01_0" + std::to_string(i);
        row->title = "第" + std::to_string(i) + "話";
        row->isNew = i == 1;
        reply->storyScenarioList->push_back(row);
    }
    return reply;
}

// One unlock to announce. The category is not checked here, so a test can pass one the screen does
// not know, such as 9.
std::shared_ptr<data::CmddHomeStoryPopup> unlocked(const std::string& name, std::int32_t category)
{
    auto entry = std::make_shared<data::CmddHomeStoryPopup>();
    entry->storyName = name;
    entry->category = category;
    return entry;
}

class StoryTest : public testing::StoryWorld {
protected:
    // The frame member already exists when this body runs, since its initializer comes first. A
    // test that sets no further flags gets the forced first visit; the others call setFlags again
    // before opening.
    StoryTest()
    {
        stage->addChild(frame);
        setFlags({"0thStoryTutorial"});
    }

    // Opens the screen inside the recording frame.
    std::shared_ptr<Story> openInFrame(std::any param)
    {
        // A test may open several screens in a row, so the frame comes off the stage and loses its
        // previous story before it goes back for the new one.
        stage->removeChild(*frame);
        frame->removeChildren(true);
        stage->addChild(frame);
        Story::Services services;
        // The channel is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; an ordinary one would delete the member when the screen lets go of it.
        services.channel =
            std::shared_ptr<vesk::model::ICommandChannel>(&channel, [](vesk::model::ICommandChannel*) {});
        services.juggler = &juggler;
        story = std::make_shared<Story>(std::move(services));
        // Fresh arguments for each opening, so a parameter left by an earlier screen cannot reach
        // this one. An empty param means a visit without a jump.
        args = std::make_shared<common::ScreenArgs>();
        args->assets = root;
        args->nextScreenParameter = std::move(param);
        story->setScreenArgs(args);
        // The story has its arguments by now, and joins the frame before it is validated. The
        // loads are delivered after that, so callers check selector() first and print the first
        // rig error if it is missing.
        frame->addChild(story);
        story->validate();
        rig.finish();
        afterLoading();
        return story;
    }
    // Names each chapter row by the picture it shows, with " new" added if it is marked, as in
    // "story_main_1 new". The row's texture is compared by pointer with the one the story returns
    // for each known cell, which works because getTexture returns the same texture each time. A
    // row without a picture, or with one that matches no cell, reads "?".
    [[nodiscard]] std::vector<std::string> rowPictures() const
    {
        std::vector<std::string> names;
        auto& list = *selector().chapterList();
        // Brings the list up to date first, so that the renderers asked for by index exist.
        list.validate();
        for (int i = 0; i < static_cast<int>(list.dataProvider().size()); ++i) {
            auto* row = dynamic_cast<ListItemRendererBase*>(list.rendererForIndex(i));
            std::string name = "?";
            const auto texture = row && row->picture() ? row->picture()->texture() : nullptr;
            for (const auto& [id, cell] : MainStoryList::ID2TEXTURE_NAME_MAP()) {
                // The null check matters: getTexture returns null for a cell it cannot find, and a
                // row without a picture would otherwise match that cell.
                if (texture && texture == story->getTexture(cell)) {
                    name = cell;
                }
            }
            names.push_back(name + (row && row->newMark() ? " new" : ""));
        }
        return names;
    }
    // Takes the row's position in the list, not a story id: after a reply with ids 0, 1 and 1003,
    // index 2 is story 1003.
    void tapChapter(int index) { selector().chapterList()->setSelectedIndex(index); }

    std::shared_ptr<RecordingFrame> frame = std::make_shared<RecordingFrame>();
};

TEST_F(StoryTest, TheForcedFirstVisitOffersTheMainChaptersWithTheHintAndTheTutorial)
{
    // In an unforced visit this jump opens category 4, so category 1 below shows that forcing
    // overrides it.
    openInFrame(std::make_shared<ScreenJumpParam>("urn:adv:card"));
    ASSERT_TRUE(story->selector()) << (rig.errors.empty() ? "" : rig.errors.front());
    EXPECT_TRUE(story->force1stStory());
    ASSERT_TRUE(story->hintText());
    EXPECT_EQ(story->hintText()->text(), Story::HINT);
    EXPECT_FALSE(args->nextScreenParameter.has_value()) << "the slot is read once and cleared";
    EXPECT_EQ(selector().category(), 1) << "the main chapters whatever the jump says";
    EXPECT_TRUE(tutorial());
    EXPECT_TRUE(Vesk::isTutorialCompleted(Story::TUTORIAL_FLAG)) << ::testing::PrintToString(rig.errors);
    EXPECT_FALSE(popUp()) << "no announcement while forced";
    // Only the user status has been asked for so far; the story list is requested once the ranges
    // have ended.
    EXPECT_EQ(channel.numbers(), (std::vector<int>{data::CmdGetUserStatus::CMD}));

    endRanges();
    // The first range leaves the top view and is shared with the card and special views; the
    // second one belongs to the main chapters.
    EXPECT_EQ(selectorPlayer().log,
              (Lines{"start /story", "center", "range story_button_end+0 character_cos_start+0",
                     "range main_start+0 main_normal+1"}));
    EXPECT_EQ(frame->marquees, (std::vector<std::uint32_t>{19}));
    ASSERT_TRUE(selector().chapterList());
    EXPECT_EQ(channel.last<data::CmdGetStoryList>()->category, 1);
    ASSERT_TRUE(
        channel.answer(data::CmdGetStoryList::CMD, storyList({{0, false}, {1, true}, {1003, false}})));
    EXPECT_EQ(rowPictures(), (Lines{"story_main_0", "story_main_1 new", "story_main_ch03"}));

    tapPart("back_btn_2");
    // Four is the length of the log checked above, so the tap has started no further range.
    EXPECT_EQ(selectorPlayer().log.size(), 4u) << "back at the chapter list does nothing while forced";
    EXPECT_TRUE(selector().chapterList()->visible());

    tapChapter(1);
    EXPECT_EQ(takeSounds().back(), "se_001");
    EXPECT_EQ(channel.last<data::CmdGetStoryScenarioList>()->storyId, 1);
    ASSERT_TRUE(channel.answer(data::CmdGetStoryScenarioList::CMD, scenarios(2)));
    ASSERT_TRUE(selector().scenarioList());
    EXPECT_TRUE(selector().scenarioList()->visible());
    EXPECT_FALSE(selector().chapterList()->visible());
    tapPart("back_btn_2");
    EXPECT_TRUE(selector().chapterList()->visible()) << "back at a scenario list returns to the chapters";
    EXPECT_FALSE(selector().scenarioList()->visible());

    // The same row is chosen a second time. It has to ask for the scenarios again, or there would
    // be no request for the next line to answer.
    tapChapter(1);
    ASSERT_TRUE(channel.answer(data::CmdGetStoryScenarioList::CMD, scenarios(2)));
    // Counted rather than flagged, so that a second ADV event would fail the test too.
    int advs = 0;
    const auto listener = story->addEventListener(Story::ADV, [&](engine::Event&) { ++advs; });
    selector().scenarioList()->setSelectedIndex(0);
    EXPECT_EQ(channel.last<data::CmdStartStory>()->id, HANDED) << "a free row starts at once";
    auto started = std::make_shared<data::CmdStartStoryResp>();
    // Both lists are present but empty. The empty key list is what leads to no stock request at
    // the end of the test.
    started->sceneList.emplace();
    started->keyList.emplace();
    ASSERT_TRUE(channel.answer(data::CmdStartStory::CMD, started));
    EXPECT_EQ(advs, 1);
    // The slot that was cleared on opening now carries the hand-over to the story player, in the
    // same arguments object.
    const auto param = args->parameterAs<screenparam::ADVScreenParam>();
    ASSERT_TRUE(param);
    EXPECT_EQ(param->scenarioId, HANDED);
    EXPECT_EQ(param->returnLink, "urn:adv:main");
    EXPECT_TRUE(param->disableExitButton);
    EXPECT_EQ(channel.last<data::CmdGetSpecifiedItems>(), nullptr) << "no keys, no stock request";
}

TEST_F(StoryTest, AFirstUnforcedVisitAnnouncesTheUnlocksInOrderThenGoesHome)
{
    setFlags({"1stStoryTutorial"});
    auto handedBack = std::make_shared<StoryScreenParam>();
    handedBack->screenJump = ScreenJumpParam("urn:adv:main");
    // The position of an unlock matters. The first one picks the view, so its category must be
    // known; the unknown 9 in second place only changes the wording of its announcement.
    handedBack->popUpInfos.emplace({unlocked("花の章", 3), unlocked("星の章", 9)});
    openInFrame(handedBack);
    ASSERT_TRUE(story->selector()) << (rig.errors.empty() ? "" : rig.errors.front());
    EXPECT_FALSE(story->hintText());
    EXPECT_EQ(selector().category(), 3) << "the first unlock's category replaces the jump";
    EXPECT_TRUE(tutorial()) << "the tutorial until the flag is set";
    EXPECT_TRUE(Vesk::isTutorialCompleted("2ndStoryTutorial"));

    Lines shown;
    // Two unlocks give three pop-ups, one for each and a closing one. Each must be answered before
    // the next can be read, and only the last answer leads home.
    for (int i = 0; i < 3; ++i) {
        shown.push_back(popUpText());
        answer("popup_ok_btn");
    }
    EXPECT_EQ(shown, (Lines{"衣装ストーリー\n「花の章」\nが解禁されました！\n",
                            "(不明)ストーリー\n「星の章」\nが解禁されました！\n",
                            "全てのページが解禁されました！"}));
    EXPECT_FALSE(popUp());
    EXPECT_EQ(frame->urns, (Lines{"urn:home"}));
}

// The same unknown category as in the test before, but now in first place, where it has to choose
// the view and cannot. The error is collected by the rig instead of being thrown out of
// openInFrame.
TEST_F(StoryTest, AFirstUnlockOfAnUnknownCategoryRaises)
{
    setFlags({"1stStoryTutorial"});
    auto handedBack = std::make_shared<StoryScreenParam>();
    handedBack->popUpInfos.emplace({unlocked("花の章", 9)});
    openInFrame(handedBack);
    ASSERT_FALSE(rig.errors.empty());
    EXPECT_EQ(rig.errors.back(), "Unknown story category: 9") << "the files are missing; the category raises";
}

TEST_F(StoryTest, LaterVisitsOpenTheJumpsViewWithoutTutorialOrPopUps)
{
    setFlags({"1stStoryTutorial", "2ndStoryTutorial", "story"});
    const auto special = [] {
        auto handedBack = std::make_shared<StoryScreenParam>();
        handedBack->screenJump = ScreenJumpParam("urn:adv:special");
        return handedBack;
    };
    // Each case pairs a hand-over with the category it opens and the ranges played on the way. A
    // missing jump, an urn without a third field and an urn of another area all fall back to the
    // top view.
    const struct {
        const char* name;
        std::any param;
        int category;
        Lines ranges;
    } cases[] = {
        {"no jump", {}, StorySelector::TOP, {"range story_start+0 story_normal+0"}},
        {"top",
         std::make_shared<ScreenJumpParam>("urn:adv:top"),
         StorySelector::TOP,
         {"range story_start+0 story_normal+0"}},
        {"two fields",
         std::make_shared<ScreenJumpParam>("urn:adv"),
         StorySelector::TOP,
         {"range story_start+0 story_normal+0"}},
        {"another area",
         std::make_shared<ScreenJumpParam>("urn:quest:main"),
         StorySelector::TOP,
         {"range story_start+0 story_normal+0"}},
        {"cloths in one range",
         std::make_shared<ScreenJumpParam>("urn:adv:cloths"),
         3,
         {"range story_button_end+0 character_cos_normal+1"}},
        {"card",
         std::make_shared<ScreenJumpParam>("urn:adv:card"),
         4,
         {"range story_button_end+0 character_cos_start+0", "range card_start+0 card_normal+1"}},
        {"special handed back",
         special(),
         2,
         {"range story_button_end+0 character_cos_start+0", "range spstory_start+0 spstory_normal+1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openInFrame(c.param);
        ASSERT_TRUE(story->selector());
        EXPECT_EQ(selector().category(), c.category);
        endRanges();
        const Lines& log = selectorPlayer().log;
        // The first two entries, the start and the centring, come before any range and are left
        // out of the comparison.
        EXPECT_EQ(Lines(log.begin() + 2, log.end()), c.ranges);
        EXPECT_FALSE(tutorial());
        EXPECT_FALSE(popUp());
        // The frame is shared by all cases and its record is not emptied between them, so a
        // navigation in one case would fail the later ones as well.
        EXPECT_TRUE(frame->urns.empty());
    }
}

TEST_F(StoryTest, TheTopViewMarksTheNewCategoriesAndACharacterViewItsNewCharacters)
{
    setFlags({"1stStoryTutorial", "2ndStoryTutorial", "story"});
    openInFrame({});
    addButtonParts();
    endRanges();
    EXPECT_EQ(frame->marquees, (std::vector<std::uint32_t>{18}));
    // The main and costume flags stay unset, and those two buttons must get no mark.
    auto flags = std::make_shared<data::CmdGetStoryCategoryListResp>();
    flags->specialIsNew = true;
    flags->cardIsNew = true;
    ASSERT_TRUE(channel.answer(data::CmdGetStoryCategoryList::CMD, flags));
    EXPECT_EQ(selector().markedParts(), (Lines{"story_SP_btn", "story_card_btn"}));
    const auto& mark = *selector().markLayer()->childAt(0);
    // The mark's place is the button's place moved by -300 and -60: 320 - 300 = 20 across and 450
    // - 60 = 390 down. The drawing test below uses the same shift to find its pixels.
    EXPECT_FLOAT_EQ(mark.x(), 320 - 300);
    EXPECT_FLOAT_EQ(mark.y(), 450 - 60);

    tapPart("story_costume_btn");
    EXPECT_TRUE(selector().markedParts().empty()) << "a category takes the marks away";
    endRanges();
    EXPECT_EQ(frame->marquees.back(), 21u);
    EXPECT_EQ(channel.last<data::CmdGetStoryList>()->category, 3);
    // Id 0 stands for the "other" button here, so its flag must count like that of a numbered
    // character.
    ASSERT_TRUE(
        channel.answer(data::CmdGetStoryList::CMD, storyList({{1, true}, {2, false}, {0, true}, {6, true}})));
    EXPECT_EQ(selector().markedParts(), (Lines{"story_ch01_btn", "story_other_btn"}))
        << "the hidden sixth character gets none";

    tapPart("story_ch02_btn");
    EXPECT_EQ(channel.last<data::CmdGetStoryScenarioList>()->storyId, 2);
    // An empty list must lead to a pop-up instead of an empty scenario list.
    ASSERT_TRUE(channel.answer(data::CmdGetStoryScenarioList::CMD, scenarios(0)));
    EXPECT_EQ(popUpText(), StorySelector::NOT_OPEN);
    answer("popup_ok_btn");

    tapPart("story_other_btn");
    EXPECT_EQ(channel.last<data::CmdGetStoryScenarioList>()->storyId, 0);
    ASSERT_TRUE(channel.answer(data::CmdGetStoryScenarioList::CMD, scenarios(2)));
    EXPECT_TRUE(selector().scenarioList()->visible());
    EXPECT_TRUE(selector().blackQuad()->visible());
    EXPECT_TRUE(story->blackQuad()->visible()) << "a character's rows lie on black";

    tapPart("back_btn_1");
    EXPECT_FALSE(selector().scenarioList()->visible());
    EXPECT_FALSE(story->blackQuad()->visible());
    EXPECT_EQ(channel.numbers().back(), data::CmdGetStoryList::CMD) << "the marks are fetched again";
    // The list requested by the first step back is still unanswered, so going on to the top view
    // must not depend on that reply.
    tapPart("back_btn_1");
    endRanges();
    EXPECT_EQ(selector().category(), StorySelector::TOP);
    EXPECT_EQ(selectorPlayer().log.back(), "range story_start+0 story_normal+0");
    EXPECT_EQ(channel.numbers().back(), data::CmdGetStoryCategoryList::CMD);
}

TEST_F(StoryTest, TheTopViewIsDrawnWithTheMarksOfItsNewCategories)
{
    // Installs the real player factory before the screen opens, because this test needs actual
    // drawing and not a log of ranges.
    common::SspjBasedControl::installServices(
        {&juggler, common::AnimeControlPlayer::factory({&juggler, rig.gl.renderer.get()}), {}, {}});
    setFlags({"1stStoryTutorial", "2ndStoryTutorial", "story"});
    openInFrame({});
    // Twenty steps of 1/30 s move the clock by about 0.67 s. The real player runs on the juggler,
    // so time has to pass here in place of endRanges.
    for (int frame = 0; frame < 20; ++frame) {
        juggler.advanceTime(1.0 / 30);
    }
    auto flags = std::make_shared<data::CmdGetStoryCategoryListResp>();
    flags->specialIsNew = true;
    flags->cardIsNew = true;
    ASSERT_TRUE(channel.answer(data::CmdGetStoryCategoryList::CMD, flags));
    ASSERT_EQ(selector().markedParts(), (Lines{"story_SP_btn", "story_card_btn"}));
    const auto pixels = rig.gl.renderer->snapshotStage(*stage);
    // The name is fixed, so each run replaces the picture of the one before.
    engine::PngFile::write(std::filesystem::temp_directory_path() / "vesk_story_top_view.png", pixels);
    // The middle of the place a mark takes at each category button: red where 90000 flagged it.
    const auto redAt = [&](const std::string& button) {
        const auto& drawn =
            dynamic_cast<engine::DisplayObjectContainer&>(*selector().animePlayer()->display());
        const engine::DisplayObject* part = nullptr;
        // A std::function, because the search calls itself for nested containers. It does not stop
        // at a match, so if several parts share the name the last one visited counts.
        std::function<void(const engine::DisplayObjectContainer&)> find = [&](const auto& container) {
            for (const auto& child : container.children()) {
                if (child->name() == button) {
                    part = child.get();
                } else if (const auto* inner =
                               dynamic_cast<const engine::DisplayObjectContainer*>(child.get())) {
                    find(*inner);
                }
            }
        };
        find(drawn);
        EXPECT_NE(part, nullptr) << button;
        // The mark starts at (-300, -60) from the button, and 20 and 10 further in is its middle.
        // If the part is missing, the failed expectation above does not end the test, so the
        // origin is used instead of a null pointer.
        const auto at = part != nullptr ? part->localToGlobal({-300 + 20, -60 + 10}) : engine::Point{};
        // Four bytes per pixel, row by row. With a width of 640, the point (40, 400) gives (400 *
        // 640 + 40) * 4 = 1024160. Stage units are used directly as pixels, so the snapshot must
        // be at the stage's own scale.
        const auto i = (static_cast<std::size_t>(at.y) * static_cast<std::size_t>(pixels.width) +
                        static_cast<std::size_t>(at.x)) *
                       4;
        return pixels.rgba[i] > 200 && pixels.rgba[i + 1] < 80 && pixels.rgba[i + 2] < 80;
    };
    // The unmarked buttons are sampled too; without them, red artwork at those places could pass
    // for a mark.
    EXPECT_FALSE(redAt("story_main_btn_1"));
    EXPECT_TRUE(redAt("story_SP_btn"));
    EXPECT_FALSE(redAt("story_costume_btn"));
    EXPECT_TRUE(redAt("story_card_btn"));
}

TEST_F(StoryTest, AnUnknownChapterRaisesAndTexturesComeFromTheirProjectsOnce)
{
    openInFrame({});
    endRanges();
    // The error comes straight out of answer(), since the reply is handled inside that call. The
    // inner catch checks the message and throws again, because EXPECT_THROW must still see the
    // exception.
    EXPECT_THROW(
        {
            try {
                channel.answer(data::CmdGetStoryList::CMD, storyList({{0, false}, {14, false}}));
            } catch (const engine::Error& error) {
                EXPECT_STREQ(error.what(), "Unknown story id: 14");
                throw;
            }
        },
        engine::Error);

    const auto newMark = root->getProject(common::Projects::NEW_FLAG().id)->findCell("new")->texture();
    EXPECT_EQ(story->getTexture("new"), newMark);
    const auto chapter = story->getTexture("story_main_ch06");
    // Without this check, two null textures would compare equal below and the test would pass
    // without a picture.
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter,
              root->getProject(common::Projects::STORY().id)->findCell("story_main_ch06")->texture());
    EXPECT_EQ(
        story->getTexture("common_select_btn"),
        root->getProject(common::Projects::COMMON_PARTS_SSCE().id)->findCell("common_select_btn")->texture());
    // A name that no project has gives null and does not raise, unlike an unknown story id.
    EXPECT_EQ(story->getTexture("story_main_99"), nullptr);
}

} // namespace
} // namespace vesk::adventure
