// The quest's result screens: the end of the quest and the refresh on the wire, the count-up and
// its rank walk, the digit caps, the pop-up chain and the friend offer's answers, the lose screen,
// the retry after a send that cannot go out, error replies and the release of the quest's record.

#include "ResultStage.hpp"

#include "vesk/chainbattle/result/RankWalk.hpp"
#include "vesk/chainbattle/result/ResultTexts.hpp"
#include "vesk/common/display/CardEvolution.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/OkWithItemDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "engine/display/text/TextField.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vesk::chainbattle::testing {
namespace {

using common::PopUpDialogBase;
using Shown = RankWalk::Shown;

struct WalkCase {
    const char* name;
    std::int32_t rankBefore;
    std::vector<std::pair<int, int>> table; // (next, total) from the rank before on
    std::int64_t total;
    Shown shown;
};

TEST(RankWalkTest, TheTotalPicksTheRankTheExpWithinItAndTheGauge)
{
    const std::vector<std::pair<int, int>> four = {{0, 100}, {100, 200}, {150, 350}, {200, 550}};
    const WalkCase cases[] = {
        {"within the first rank", 4, four, 120, {4, 20, 100, 0.2}},
        {"two ranks up", 4, four, 360, {6, 10, 200, 0.05}},
        {"exactly at a rank's total", 4, four, 200, {5, 0, 150, 0}},
        {"below the first total shows the rank before empty", 4, four, 50, {4, 0, 100, 0}},
        {"a table that ends early stops at its last rank, full", 4, four, 600, {7, 50, 0, 1}},
        {"998's total on a table from 997 shows 999", 997, {{0, 1000}, {500, 1500}}, 1500, {999, 0, 0, 0}},
        {"just below 998's total stays at 997", 997, {{0, 1000}, {500, 1500}}, 1499, {997, 499, 500, 0.998}},
        {"the rank before 999 is the cap", 999, {{0, 9000}}, 9999, {999, 0, 0, 0}},
        {"next 0 gives an empty gauge", 1, {{0, 0}, {0, 50}, {10, 60}}, 10, {1, 10, 0, 0}},
        {"an empty table keeps the rank before, full", 12, {}, 40, {12, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<data::CmddChainBattleExpTable>> rows;
        for (const auto& [next, total] : c.table) {
            auto entry = std::make_shared<data::CmddChainBattleExpTable>();
            entry->next = next;
            entry->total = total;
            rows.push_back(entry);
        }
        const auto shown = RankWalk(rows, c.rankBefore).at(c.total);
        EXPECT_EQ(std::tuple(shown.rank, shown.currentExp, shown.nextExp),
                  std::tuple(c.shown.rank, c.shown.currentExp, c.shown.nextExp))
            << c.name;
        EXPECT_NEAR(shown.gauge, c.shown.gauge, 1e-9) << c.name;
    }
}

TEST(ResultTextsTest, RewardMessagesAndOfferAnswersReadAsTheGameWritesThem)
{
    data::CmddChainBattleReward reward;
    reward.rarity = 4;
    reward.itemCategory = 14;
    reward.name = "星の栞";
    reward.num = 1;
    EXPECT_EQ(ResultTexts::rewardMessage(reward), "HRカード「星の栞」\nを1枚手に入れた！\n");
    reward.isNew = true;
    EXPECT_EQ(ResultTexts::rewardMessage(reward), "HRカード New!!\n「星の栞」を1枚手に入れた！\n");
    reward.rarity = 9;
    reward.itemCategory = 40;
    reward.isNew = false;
    EXPECT_EQ(ResultTexts::rewardMessage(reward), "エラー「星の栞」\nを1エラー手に入れた！\n")
        << "no rarity text, the category texts of 0";

    const std::pair<std::uint32_t, const char*> answers[] = {
        {0, "フレンド申請完了しました"},
        {1, "フレンド枠がいっぱいです。\nフレンド枠を購入しますか？\n必要ジュエル\u30001個"},
        {2, "相手のフレンド枠がいっぱいで申請できませんでした"},
        {3, "申請中のユーザです"},
        {4, "ブロック中のユーザです"},
        {5, "エラーが発生しました"},
    };
    for (const auto& [status, text] : answers) {
        EXPECT_EQ(ResultTexts::offerAnswer(status), text) << status;
    }
    EXPECT_NE(std::string(ResultTexts::offerAnswer(1)).find("\xE3\x80\x80"), std::string::npos);
}

class ResultScreensTest : public ResultStage {
protected:
    [[nodiscard]] std::string popUpText()
    {
        frames(10);
        const auto messageIn = [](const std::shared_ptr<engine::DisplayObject>& content) -> std::string {
            if (const auto field = std::dynamic_pointer_cast<engine::TextField>(content)) {
                return field->text();
            }
            const auto* group = dynamic_cast<const engine::DisplayObjectContainer*>(content.get());
            for (std::size_t i = group ? group->numChildren() : 0; i > 0; --i) {
                if (const auto field = std::dynamic_pointer_cast<engine::TextField>(group->childAt(i - 1))) {
                    return field->text();
                }
            }
            return "";
        };
        if (const auto item = topPopUp<common::OkWithItemDialog>()) {
            return "item: " + messageIn(item->itemGroup());
        }
        if (const auto notice = topPopUp<common::OkDialog>()) {
            return "ok: " + messageIn(notice->messageField());
        }
        if (const auto question = topPopUp<common::YesNoDialog>()) {
            return "yesno: " + messageIn(question->messageGroup());
        }
        return "";
    }
    // Opens the win screen and runs it to the end of its count-up.
    std::shared_ptr<ResultWin> countedWin(
        std::shared_ptr<screenparam::HexMapScreenParam> hexRecord,
        const std::shared_ptr<data::CmdEndQuestResp>& reply = std::make_shared<data::CmdEndQuestResp>())
    {
        auto win = open<ResultWin>(std::move(hexRecord));
        answerUntilStart(reply);
        untilCounted();
        return win;
    }
    [[nodiscard]] std::string nextUrn() const
    {
        const auto jump = args->parameterAs<screenparam::ScreenJumpParam>();
        return jump ? jump->urn() + " from " + jump->prevScreen().value_or("none") : "none";
    }
    void countCloses(AbstractResult& result)
    {
        handles.push_back(
            result.addEventListener(AbstractResult::CLOSE, [this](engine::Event&) { ++closes; }));
    }
    std::vector<engine::ListenerHandle> handles;
    int closes = 0;
};

TEST_F(ResultScreensTest, TheWinReportsTheRunRefreshesAsOneBundleAndCountsUpToTheTotals)
{
    auto win = open<ResultWin>(record());
    ASSERT_EQ(sentCommands(), std::vector<int>{80310});
    const auto sent = channel->lastSent<data::CmdEndQuest>();
    EXPECT_EQ(std::tuple(sent->questStatus, sent->processId.value_or("")),
              std::tuple(1, std::string("run-7")));
    ASSERT_TRUE(sent->enemyMap && sent->chainMap && sent->comboMap);
    EXPECT_EQ(sent->enemyMap->size(), 2U);
    EXPECT_NE(std::find(sent->chainMap->begin(), sent->chainMap->end(), std::pair<std::string, int>("2", 7)),
              sent->chainMap->end());
    EXPECT_FALSE(channel->sent[0].callbackOnError) << "an error reply is the channel's";
    EXPECT_FALSE(win->panel()) << "nothing shows before the reply";

    channel->reply(std::make_shared<data::CmdEndQuestResp>());
    rig.finish();
    frames(1);
    EXPECT_EQ(sentCommands(), (std::vector<int>{80310, 50000, 80910}));
    ASSERT_EQ(bundles.size(), 1U);
    EXPECT_EQ(bundles[0]->seqNoArray(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(takePlays().empty()) << "the panel waits for the refresh";
    bundles[0]->receive(50001, 2, std::make_shared<data::CmdGetPlayerInfoResp>());
    bundles[0]->receive(80911, 3, std::make_shared<data::CmdGetCharacterListResp>());
    ASSERT_EQ(refreshed.size(), 1U);
    EXPECT_TRUE(refreshed[0].first && refreshed[0].second);
    EXPECT_EQ(takePlays(), std::vector<std::string>{"se_016"});

    // Before the count-up: the totals from before the quest and the gains.
    EXPECT_EQ(digitsOf("total_gold_mc"), "000005000");
    EXPECT_EQ(digitsOf("gold_mc"), "000001500");
    EXPECT_EQ(digitsOf("exp_mc"), "000000200");
    EXPECT_EQ(
        std::tuple(digitsOf("c_box_mc"), digitsOf("r_box_mc"), digitsOf("hr_box_mc"), digitsOf("sr_box_mc")),
        std::tuple(std::string("03"), std::string("02"), std::string("01"), std::string("00")));
    EXPECT_EQ(shownRank(), "4");
    EXPECT_EQ(std::tuple(digitsOf("current_exp_mc"), digitsOf("next_exp_mc")),
              std::tuple(std::string("000000020"), std::string("000000100")));

    untilCounted();
    EXPECT_EQ(std::tuple(digitsOf("total_gold_mc"), digitsOf("gold_mc")),
              std::tuple(std::string("000006500"), std::string("000000000")));
    EXPECT_EQ(std::tuple(digitsOf("total_friend_mc"), digitsOf("friend_mc")),
              std::tuple(std::string("000000050"), std::string("000000000")));
    EXPECT_EQ(win->totalExp(), 320);
    EXPECT_EQ(std::tuple(shownRank(), digitsOf("current_exp_mc"), digitsOf("next_exp_mc")),
              std::tuple(std::string("5"), std::string("000000120"), std::string("000000150")));
    EXPECT_EQ(takePlays(), std::vector<std::string>{"se_018"}) << "one rise, rank 4 to 5";
    const auto gauge = win->panel()
                           ->childClip("rank_container_mc")
                           ->childByName("rank_gauge_mc")
                           ->boundsIn(win->panel().get());
    EXPECT_NEAR(gauge.height, 192 * 120.0 / 150, 0.5);
    EXPECT_NEAR(gauge.y + gauge.height, 300 + 40, 0.5) << "the gauge fills upwards from its bottom edge";
    EXPECT_EQ(win->state(), AbstractResult::State::Counting);
}

struct RiseCase {
    const char* name;
    std::int32_t rankBefore;
    std::vector<std::pair<int, int>> table;
    std::int32_t expBefore;
    std::int32_t acquired;
    const char* rankBeforeCount;
    const char* rankAfter;
    std::size_t rises;
};

TEST_F(ResultScreensTest, EachRiseOfTheShownRankSoundsOnceAndTheFirstShowingNever)
{
    const RiseCase cases[] = {
        {"several rises",
         8,
         {{0, 0}, {10, 10}, {10, 20}, {10, 30}, {10, 40}, {100, 140}},
         5,
         40,
         "8",
         "12",
         4},
        {"997 to the cap skips 998", 997, {{0, 1000}, {500, 1500}}, 1200, 400, "997", "999", 1},
        {"the cap before stays silent", 999, {{0, 1000}}, 1000, 50, "999", "999", 0},
        {"no rise", 4, {{0, 100}, {100, 200}}, 110, 5, "4", "4", 0},
    };
    for (const auto& c : cases) {
        auto hexRecord = record();
        auto& treasure = *hexRecord->battleData->treasure;
        treasure.rankBefore = c.rankBefore;
        treasure.expTable = expTable(c.table);
        treasure.expBefore = c.expBefore;
        treasure.acquiredExp = c.acquired;
        open<ResultWin>(hexRecord);
        answerUntilStart();
        EXPECT_EQ(shownRank(), c.rankBeforeCount) << c.name;
        takePlays();
        untilCounted();
        EXPECT_EQ(shownRank(), c.rankAfter) << c.name;
        const auto plays = takePlays();
        EXPECT_EQ(static_cast<std::size_t>(std::count(plays.begin(), plays.end(), "se_018")), c.rises)
            << c.name;
        closeScreen();
    }
}

TEST_F(ResultScreensTest, CountersCapAtTheirPlacesAndSumInSixtyFourBits)
{
    auto hexRecord = record();
    auto& treasure = *hexRecord->battleData->treasure;
    treasure.goldBefore = 1234567890;
    treasure.acquiredGold = 2000000000;
    treasure.friendPointBefore = -5;
    hexRecord->score->treasureBoxCommonCount = 100;
    hexRecord->score->treasureBoxSRCount = 7;
    auto win = open<ResultWin>(hexRecord);
    answerUntilStart();
    EXPECT_EQ(digitsOf("total_gold_mc"), "999999999");
    EXPECT_EQ(digitsOf("total_friend_mc"), "000000000") << "a negative shows 0";
    EXPECT_EQ(std::tuple(digitsOf("c_box_mc"), digitsOf("sr_box_mc")),
              std::tuple(std::string("99"), std::string("07")));
    untilCounted();
    EXPECT_EQ(win->counter(AbstractResult::Counter::TotalGold), 3234567890LL);
    EXPECT_EQ(digitsOf("total_gold_mc"), "999999999");
}

TEST_F(ResultScreensTest, AfterTheTapThePopUpsComeInOrderAndTheOfferIsSentThenTheScreenLeaves)
{
    auto hexRecord = record();
    auto evolving = reward("星の栞", 3, 14);
    evolving->isEvolution = true;
    evolving->evolutionBeforeFileName = "card_11_a";
    evolving->evolutionAfterFileName = "../../card_11_b";
    hexRecord->battleData->treasure->rewardList = {{evolving, reward("回復薬", 1, 7)}};
    auto reply = std::make_shared<data::CmdEndQuestResp>();
    auto story = [](const char* name, std::int32_t category) {
        auto entry = std::make_shared<data::CmddHomeStoryPopup>();
        entry->storyName = name;
        entry->category = category;
        return entry;
    };
    reply->stories = {{story("雨の朝", 1), story("夜の庭", 2)}};
    reply->present = true;
    reply->newQuestId = 12;
    reply->newAreaId = 4;
    std::vector<std::string> images;
    common::SspjBasedControl::installServices(
        {&juggler,
         common::AnimeControlPlayer::factory({&juggler, rig.gl.renderer.get()}),
         {},
         [&images](const std::string& file) -> std::shared_ptr<engine::Component> {
             images.push_back(fs::path(file).filename().string());
             return nullptr;
         }});
    auto win = countedWin(hexRecord, reply);
    countCloses(*win);
    takePlays();
    tap();

    EXPECT_EQ(popUpText(), "item: R"
                           "カード「星の栞」\nを2枚手に入れた！\n");
    EXPECT_EQ(takePlays(), std::vector<std::string>{"se_020"});
    EXPECT_EQ(images, std::vector<std::string>{"card_11.rqz"}) << "a card shows its thumbnail";
    answer(PopUpDialogBase::RESULT_OK);
    const auto evolution = topPopUp<common::CardEvolution>();
    ASSERT_TRUE(evolution) << "the evolution follows its own pop-up";
    EXPECT_EQ(takePlays(), std::vector<std::string>{"se_020"});
    rig.finish();
    frames(2);
    ASSERT_EQ(evolution->state(), common::CardEvolution::State::Showing) << "missing stills show nothing";
    tap();
    frames(1);
    EXPECT_FALSE(topPopUp<common::CardEvolution>());

    EXPECT_EQ(popUpText(), "item: N回復アイテム「回復薬」\nを2個手に入れた！\n");
    EXPECT_EQ(takePlays(), std::vector<std::string>{"se_019"});
    EXPECT_EQ(images.back(), "item_11.rqz");
    answer(PopUpDialogBase::RESULT_OK);
    EXPECT_EQ(popUpText(), "ok: 本編ストーリー\n「雨の朝」\nが解禁されました！");
    answer(PopUpDialogBase::RESULT_OK);
    EXPECT_EQ(popUpText(), "ok: スペシャルストーリー\n「夜の庭」\nが解禁されました！");
    answer(PopUpDialogBase::RESULT_OK);
    EXPECT_EQ(popUpText(), std::string("ok: ") + ResultTexts::PRESENT);
    answer(PopUpDialogBase::RESULT_OK);
    EXPECT_EQ(popUpText(), "yesno: リナさんにフレンド申請しますか？");
    EXPECT_EQ(topPopUp<common::YesNoDialog>()->iconFile.value_or(""),
              utils::AssetUtil::resolveNativeResFile("common/image/icon/avatar_icon_ulvie.rqz"));
    answer(PopUpDialogBase::RESULT_YES);
    const auto offer = channel->lastSent<data::CmdOfferFriend>();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->userId, 4242);
    auto answerReply = std::make_shared<data::CmdOfferFriendResp>();
    answerReply->status = 0;
    channel->reply(answerReply);
    EXPECT_EQ(popUpText(), "ok: フレンド申請完了しました");
    EXPECT_EQ(closes, 0);
    answer(PopUpDialogBase::RESULT_OK);
    EXPECT_EQ(win->state(), AbstractResult::State::Closing);
    EXPECT_EQ(nextUrn(), "urn:quest:area:4 from win") << "a newly opened area is shown";
    frames(4);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(sentCommands(), (std::vector<int>{80310, 50000, 80910, 150500})) << "nothing is resent";
}

TEST_F(ResultScreensTest, EveryOfferAnswerShowsItsTextAndTheScreenLeaves)
{
    const std::pair<std::uint32_t, const char*> statuses[] = {
        {0, "フレンド申請完了しました"},
        {1, "フレンド枠がいっぱいです。\nフレンド枠を購入しますか？\n必要ジュエル\u30001個"},
        {2, "相手のフレンド枠がいっぱいで申請できませんでした"},
        {3, "申請中のユーザです"},
        {4, "ブロック中のユーザです"},
        {9, "エラーが発生しました"},
    };
    for (const auto& [status, text] : statuses) {
        auto win = countedWin(record());
        closes = 0;
        countCloses(*win);
        tap();
        answer(PopUpDialogBase::RESULT_YES);
        auto reply = std::make_shared<data::CmdOfferFriendResp>();
        reply->status = status;
        channel->reply(reply);
        EXPECT_EQ(popUpText(), std::string("ok: ") + text) << status;
        answer(PopUpDialogBase::RESULT_OK);
        frames(4);
        EXPECT_EQ(closes, 1) << status;
        EXPECT_EQ(nextUrn(), "urn:quest:area:3 from win") << status;
        closeScreen();
    }
}

TEST_F(ResultScreensTest, AFriendGetsNoOfferAndNoToTheOfferLeavesWithoutSending)
{
    auto friendly = record();
    friendly->assist->isFriend = true;
    auto win = countedWin(friendly);
    countCloses(*win);
    tap();
    EXPECT_EQ(win->state(), AbstractResult::State::Closing) << "straight to the closing";
    frames(10);
    EXPECT_FALSE(topPopUp<PopUpDialogBase>());
    EXPECT_EQ(closes, 1);
    closeScreen();

    auto declined = record();
    declined->assist->charId = 9;
    countedWin(declined);
    tap();
    EXPECT_EQ(popUpText(), "yesno: リナさんにフレンド申請しますか？");
    EXPECT_FALSE(topPopUp<common::YesNoDialog>()->iconFile) << "a character outside 1 to 6 has no icon";
    answer(PopUpDialogBase::RESULT_NO);
    EXPECT_EQ(screen->state(), AbstractResult::State::Closing);
    EXPECT_EQ(channel->lastSent<data::CmdOfferFriend>(), nullptr);
}

TEST_F(ResultScreensTest, TheLoseReportsStatusTwoShowsNoGainsAndOneTapLeadsToTheQuestArea)
{
    auto lose = open<ResultLose>(record(1));
    EXPECT_EQ(channel->lastSent<data::CmdEndQuest>()->questStatus, 2);
    channel->reply(std::make_shared<data::CmdEndQuestResp>());
    frames(1);
    EXPECT_EQ(sentCommands(), std::vector<int>{80310}) << "no refresh";
    EXPECT_TRUE(bundles.empty());
    for (const char* counter : {"gold_mc", "friend_mc", "exp_mc"}) {
        EXPECT_EQ(digitsOf(counter), "000000000") << counter;
    }
    for (const char* counter : {"c_box_mc", "r_box_mc", "hr_box_mc", "sr_box_mc"}) {
        EXPECT_EQ(digitsOf(counter), "00") << counter;
    }
    EXPECT_EQ(std::tuple(digitsOf("total_gold_mc"), digitsOf("total_friend_mc"), shownRank()),
              std::tuple(std::string("000005000"), std::string("000000040"), std::string("4")));
    countCloses(*lose);
    untilCounted();
    EXPECT_EQ(digitsOf("total_gold_mc"), "000005000") << "nothing was gained";
    EXPECT_TRUE(takePlays().empty()) << "the lose screen is silent";
    tap();
    EXPECT_FALSE(topPopUp<PopUpDialogBase>());
    EXPECT_EQ(nextUrn(), "urn:quest:area:3 from win");
    frames(4);
    EXPECT_EQ(closes, 1);
}

TEST_F(ResultScreensTest, AWinWithoutBattlesSendsNoMaps)
{
    auto hexRecord = record();
    hexRecord->battleScore = nullptr;
    open<ResultWin>(hexRecord);
    const auto sent = channel->lastSent<data::CmdEndQuest>();
    EXPECT_EQ(std::tuple(sent->enemyMap.has_value(), sent->chainMap.has_value(), sent->comboMap.has_value()),
              std::tuple(false, false, false));
}

TEST_F(ResultScreensTest, AnUnsentReportOrOfferOffersTheRetryWhoseYesSendsAgainAndNoRaisesTheError)
{
    channel->nextResult = -1;
    open<ResultWin>(record());
    ASSERT_TRUE(topPopUp<common::CommandRetryDialog>());
    answer(PopUpDialogBase::RESULT_YES);
    EXPECT_EQ(sentCommands(), (std::vector<int>{80310, 80310}));
    ASSERT_TRUE(topPopUp<common::CommandRetryDialog>()) << "still unsent: asked again";
    channel->nextResult = 0;
    answer(PopUpDialogBase::RESULT_YES);
    EXPECT_FALSE(topPopUp<common::CommandRetryDialog>());
    EXPECT_EQ(channel->networkErrors, 0);
    answerUntilStart();
    untilCounted();
    tap();
    channel->nextResult = -1;
    answer(PopUpDialogBase::RESULT_YES);
    ASSERT_TRUE(topPopUp<common::CommandRetryDialog>());
    EXPECT_EQ(channel->sent.back().commandNo, 150500);
    answer(PopUpDialogBase::RESULT_NO);
    EXPECT_EQ(channel->networkErrors, 1);
    EXPECT_FALSE(topPopUp<PopUpDialogBase>());
}

TEST_F(ResultScreensTest, AnErrorReplyIsLeftToTheChannelAndAFailedRefreshStartsNoPanel)
{
    open<ResultWin>(record());
    channel->dropOne();
    frames(30);
    EXPECT_FALSE(topPopUp<PopUpDialogBase>()) << "no retry for an error reply";
    EXPECT_EQ(sentCommands(), std::vector<int>{80310});
    closeScreen();

    open<ResultWin>(record());
    channel->reply(std::make_shared<data::CmdEndQuestResp>());
    rig.finish();
    frames(1);
    ASSERT_EQ(bundles.size(), 1U);
    bundles[0]->receive(990101, bundles[0]->seqNoArray()[0], std::make_shared<data::CmdErrorOnServer>());
    EXPECT_EQ(channel->networkErrors, 1);
    EXPECT_TRUE(refreshed.empty());
    seconds(3);
    EXPECT_TRUE(takePlays().empty());
    EXPECT_EQ(screen->state(), AbstractResult::State::Loading) << "the panel does not start";
}

TEST_F(ResultScreensTest, DisposeReleasesTheRecordsResourcesOnceAndTheSoundLayerAfterItsRegistration)
{
    auto win = countedWin(record());
    ASSERT_TRUE(win->soundAssets());
    EXPECT_NO_THROW(common::SoundManager::instance().playSE("se_018"));
    const auto bundleKept = std::dynamic_pointer_cast<common::KeptTimelineBundle>(kept->timelineBundle);
    win->removeFromParent();
    win->dispose();
    EXPECT_EQ(soundReleases, 1);
    EXPECT_FALSE(shown->chainBattleParam) << "the record forgets its resources";
    EXPECT_FALSE(bundleKept->bundle());
    EXPECT_FALSE(win->soundAssets());
    EXPECT_ANY_THROW(common::SoundManager::instance().playSE("se_018")) << "the sound layer is unregistered";
    win->dispose();
    EXPECT_EQ(soundReleases, 1);
    frames(60);
    EXPECT_EQ(win->state(), AbstractResult::State::Counting) << "no call reaches a disposed screen";
    screen.reset();
}

} // namespace
} // namespace vesk::chainbattle::testing
