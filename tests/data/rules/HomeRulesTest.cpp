/*
 * Checks the home screen rules: banner choice, popup texts, profile edits, mail tabs and links.
 * The tests fill message records in memory and compare what free functions return, so they share
 * no state and need no order between them. Expected texts are compared exactly, line breaks
 * included.
 */
#include "vesk/data/rules/HomeRules.hpp"

#include <gtest/gtest.h>

namespace vesk::data {
namespace {

// A null link or advert leaves that optional field unset, so a banner without a link differs from
// one with an empty link. The image is assigned without a check and must not be null.
std::shared_ptr<CmddBanner> banner(const char* image, const char* link, const char* advert)
{
    auto b = std::make_shared<CmddBanner>();
    b->imgFileName = image;
    if (link) {
        b->link = link;
    }
    if (advert) {
        b->linkImgFileName = advert;
    }
    return b;
}

TEST(HomeRulesTest, BannerStripAndTopAdvert)
{
    // Keys are text and out of order. The strip must sort them as numbers (1, 3, 6) and leave out
    // 7 and the non-numeric x. Banner 6 stands first so that index 0 below reaches it.
    RecMap<CmddBanner> map = ObjectMap<std::shared_ptr<CmddBanner>>{{"6", banner("b6", "urn:shop", "a6")},
                                                                    {"3", banner("b3", nullptr, nullptr)},
                                                                    {"1", banner("b1", "urn:home", nullptr)},
                                                                    {"7", banner("b7", nullptr, nullptr)},
                                                                    {"x", banner("bx", nullptr, nullptr)}};
    const auto strip = bannerStrip(map);
    ASSERT_EQ(strip.size(), 3u);
    EXPECT_EQ(strip[0].first, 1u);
    EXPECT_EQ(strip[1].first, 3u);
    EXPECT_EQ(strip[2].first, 6u);
    EXPECT_EQ(topAdvert(map), (*map)[0].second);
    (*map)[0].second->link.reset();
    // Banner 6 still has its advert image, but an advert without a link is not offered.
    EXPECT_EQ(topAdvert(map), nullptr);
    // Position 7 is outside the strip yet can still be looked up directly.
    EXPECT_EQ(bannerAt(map, 7)->imgFileName, "b7");

    ObjectMap<std::shared_ptr<CmddBanner>> full;
    // Six linkless banners at positions 1 to 6 must yield five strip entries, which shows the cap.
    for (int p = 1; p <= 6; ++p) {
        full.emplace_back(std::to_string(p), banner("b", nullptr, nullptr));
    }
    EXPECT_EQ(bannerStrip(full).size(), 5u);
    EXPECT_TRUE(bannerStrip(std::nullopt).empty());
}

TEST(HomeRulesTest, PopupTexts)
{
    CmddHomeStoryPopup story;
    // Category 7 has no label of its own and falls back to the unknown one.
    story.category = 7;
    story.storyName = "はじまり";
    EXPECT_EQ(storyUnlockedText(story), "(不明)ストーリー\n「はじまり」\nが解禁されました！\n");
    story.category = 1;
    EXPECT_EQ(storyUnlockedText(story), "本編ストーリー\n「はじまり」\nが解禁されました！\n");

    CmdGetHomePopupsResp popups;
    EXPECT_EQ(friendPointPopupText(popups), std::nullopt);
    // One count is enough for a popup: the unset points print as 0, and the quest clear paragraph
    // stays out until its points are set.
    popups.numAssist = 2;
    EXPECT_EQ(friendPointPopupText(popups), "2 人アシストして\n0 フレンドptをGETしました！");
    popups.friendPointByClear = 30;
    EXPECT_EQ(
        friendPointPopupText(popups),
        "クエストクリアで\n30 フレンドptをGETしました！\n2 人アシストして\n0 フレンドptをGETしました！");
    CmddHomeCharLvPopup levelUp;
    levelUp.previousLv = 4;
    levelUp.currentLv = 5;
    EXPECT_EQ(levelUpText("ソウ", levelUp), "レベルUPしました！\n\nソウ\n  LV4⇒LV5\n");
}

TEST(HomeRulesTest, ProfileEdits)
{
    // Length is counted in characters, not bytes: five kana (15 bytes in UTF-8) pass as a given
    // name and six fail.
    EXPECT_TRUE(isValidProfileValue(ProfileField::GivenName, "ひなたさん"));
    EXPECT_FALSE(isValidProfileValue(ProfileField::GivenName, "ひなたさんち"));
    EXPECT_TRUE(isValidProfileValue(ProfileField::Nickname, "ひなたひなたひな"));
    EXPECT_TRUE(isValidProfileValue(ProfileField::Message, std::string(20, 'a')));
    EXPECT_FALSE(isValidProfileValue(ProfileField::Message, std::string(21, 'a')));
    EXPECT_FALSE(isValidProfileValue(ProfileField::Message, ""));
    // The request carries just the edited field; the other two stay unset.
    const CmdEditProfile request = editProfileRequest(ProfileField::Nickname, "hina");
    EXPECT_EQ(request.nickname, "hina");
    EXPECT_FALSE(request.name);
    EXPECT_FALSE(request.message);
    EXPECT_EQ(editProfileReplyText(0), std::nullopt);
    EXPECT_EQ(editProfileReplyText(2), "変更に失敗しました。");
    EXPECT_EQ(editProfileReplyText(1), "エラーが発生した為、変更に失敗しました。");
}

TEST(HomeRulesTest, MailTabsViewsAndLinks)
{
    CmddMail mail;
    mail.type = 1;
    EXPECT_EQ(mailTab(mail), MailTab::Notices);
    mail.type = 2;
    EXPECT_EQ(mailTab(mail), MailTab::Events);
    mail.type = 3;
    EXPECT_EQ(mailTab(mail), std::nullopt);
    mail.viewType = 1;
    EXPECT_TRUE(isTextMail(mail));
    mail.viewType = 2;
    EXPECT_FALSE(isTextMail(mail));
    EXPECT_TRUE(linkStaysHome("urn:home"));
    EXPECT_TRUE(linkStaysHome("urn:home:x"));
    EXPECT_FALSE(linkStaysHome("urn:shop:gacha"));
    // The urn prefix is required, so the bare word does not count as a home link.
    EXPECT_FALSE(linkStaysHome("home"));
}

} // namespace
} // namespace vesk::data
