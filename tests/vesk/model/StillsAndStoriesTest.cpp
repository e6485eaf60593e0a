/*
 * Tests the story and still library: how server records become list entries, which files they
 * point to, and how the query methods pass replies to their handlers. The conversion tests call
 * static functions and need no channel. The path tests share a fixture that points AssetUtil at a
 * temporary directory, and the query tests send through a FakeCommandChannel, check the request
 * and then feed it a reply. Absent lists turn into empty ones throughout, while unknown ids throw
 * engine::Error.
 */
#include "vesk/model/LibraryService.hpp"
#include "vesk/model/StoryService.hpp"

#include "vesk/utils/AssetUtil.hpp"

#include "vesk/model/FakeCommandChannel.hpp"
#include "support/TempDirectory.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

namespace vesk::model {
namespace {

using testing::FakeCommandChannel;

std::shared_ptr<data::CmddStillChapterSelector> chapter(std::int32_t id, bool isNew = false)
{
    auto c = std::make_shared<data::CmddStillChapterSelector>();
    c->id = id;
    c->isNew = isNew;
    return c;
}

// Pairs of id and new flag, first as the server sends them, then in the order and form the list
// must show.
struct ChapterCase {
    std::vector<std::pair<std::int32_t, bool>> records;
    std::vector<std::pair<std::int32_t, bool>> entries;
};

TEST(StoryServiceTest, ChapterListPutsOneEpilogueEntryFirstThenHighestFirst)
{
    // Ids from 1000 up collapse into one entry with id 1000, placed first and marked new if one of
    // them is. In the first case 1003 is new and 1001 is not, giving 1000 as new, then 12, 3 and 0
    // in falling order. The third case has no such id, so no extra entry appears.
    const std::vector<ChapterCase> cases{
        {{{3, false}, {12, false}, {1003, true}, {0, false}, {1001, false}},
         {{1000, true}, {12, false}, {3, false}, {0, false}}},
        {{{5, true}, {1000, false}}, {{1000, false}, {5, true}}},
        {{{2, false}, {9, false}}, {{9, false}, {2, false}}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<data::CmddStillChapterSelector>> records;
        for (const auto& [id, isNew] : c.records) {
            records.push_back(chapter(id, isNew));
        }
        std::vector<std::pair<std::int32_t, bool>> entries;
        for (const auto& story : StoryService::convert2StoryListItems(records)) {
            entries.emplace_back(story->id, story->isNew);
        }
        EXPECT_EQ(entries, c.entries);
    }
    // Id 1004 comes out as the shared epilogue entry with its own button, while 11 gets a texture
    // named after its number.
    const auto art = StoryService::convert2StoryListItems(std::vector{chapter(1004), chapter(11)});
    EXPECT_EQ(std::tie(art[0]->listItemCellMapName, art[0]->listItemTexture),
              std::make_tuple("library1", "l_ep_btn"));
    EXPECT_EQ(std::tie(art[1]->listItemCellMapName, art[1]->listItemTexture),
              std::make_tuple("library4", "l_11_btn"));
    EXPECT_TRUE(StoryService::convert2StoryListItems(std::nullopt).empty());

    // Caught by hand because the message must name the rejected id, which EXPECT_THROW would not
    // check.
    try {
        (void)StoryService::convert2StoryListItems(std::vector{chapter(14)});
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "Unknown story id: 14");
    }
}

TEST(StoryServiceTest, NamesAndSelectorTextures)
{
    EXPECT_EQ(StoryService::category2name(1), "本編");
    EXPECT_EQ(StoryService::category2name(4), "カード");
    // An unknown category yields a placeholder name, unlike an unknown character id, which throws.
    EXPECT_EQ(StoryService::category2name(5), "(不明)");
    EXPECT_EQ(CharSelectorItem(2, 0, false).listItemTexture, "l_other_btn");
    EXPECT_EQ(CharSelectorItem(1006, 6, true).listItemTexture, "l_ch06_btn");
    // Both values lie just outside the accepted ids, as 0 and 6 work above.
    for (const std::int32_t bad : {7, -1}) {
        try {
            CharSelectorItem item(2, bad, false);
            ADD_FAILURE() << bad;
        } catch (const engine::Error& e) {
            EXPECT_EQ(e.what(), "Unknown charId: " + std::to_string(bad));
        }
    }
    // The category comes from the argument and the character id from the record's id, so 4 and 3
    // must not be swapped.
    const auto items = CharSelectorItem::fromCmddStillChapterSelectorList(4, std::vector{chapter(3, true)});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::tie(items[0]->categoryId, items[0]->charId, items[0]->isNew), std::make_tuple(4, 3, true));
    EXPECT_TRUE(CharSelectorItem::fromCmddStillChapterSelectorList(4, std::nullopt).empty());
}

// AssetUtil is set up through static calls, so its directories outlive a single test. Each test
// therefore sets them anew to its own temporary directory before reading the resource path.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        utils::AssetUtil::setDirectories({dir.path(), dir.path(), std::nullopt, "1.0.0"});
        utils::AssetUtil::initNativeResDir();
        res = utils::AssetUtil::resDir();
    }

    const vesk::testing::TempDirectory dir{"vesk-stills"};
    std::string res;
};

TEST_F(ResourceTest, ScenarioFilesStayInsideTheResourceDirectory)
{
    EXPECT_EQ(StoryService::getScenarioFileUrl("story_main/story_main_01/story_main_01_01"),
              res + "/adv/scenario/story_main/story_main_01/story_main_01_01.xmlz");
    // The explicit length 3 keeps the zero byte inside the string; built from the plain literal it
    // would end after the first letter and be an ordinary name.
    for (const std::string& bad : std::vector<std::string>{"../../etc/passwd", "/etc/passwd", "http://x/y",
                                                           "a\\b", std::string("a\0b", 3), ""}) {
        EXPECT_THROW((void)StoryService::getScenarioFileUrl(bad), engine::Error) << bad;
    }
}

// Ownership is expressed only by the presence of dateGotten, which is what isOpenable is tested
// against; the date itself does not matter.
std::shared_ptr<data::CmddStillSelector> still(std::int32_t id, std::string thumbnail, bool owned)
{
    auto s = std::make_shared<data::CmddStillSelector>();
    s->id = id;
    s->thumbnailPath = std::move(thumbnail);
    s->rarity = 3;
    s->isNew = true;
    if (owned) {
        s->dateGotten = engine::amf::Date{1.7e12};
    }
    return s;
}

TEST_F(ResourceTest, StillPicturesFollowTheDetail)
{
    auto item = StillItem::fromCmddStillSelector(1, 4, *still(11, "st_011", true));
    EXPECT_EQ(item->thumbnailPath, "common/still/st_011.rqz");
    EXPECT_EQ(item->thumbnailFullPath(), res + "/common/still/st_011.rqz");
    EXPECT_TRUE(item->isOpenable());
    EXPECT_FALSE(item->canEvolve() || item->hasStory());
    // Before a detail reply arrives there is no picture list, so even index 0 has no path.
    EXPECT_EQ(item->getFullPath(0), std::nullopt);

    data::CmdGetStillDetailResp detail;
    detail.stillTitle = "title";
    // A remaining count of 0 must still make canEvolve true, and 2 must make hasStory true. Both
    // were false before the update.
    detail.restToEvolve = 0;
    detail.restToOpenStory = 2;
    detail.favorite = true;
    // Creates three null holders. The pairs below hold references to these slots, so assigning to
    // holder fills the list itself and not a copy.
    detail.imagePathList = std::vector<std::shared_ptr<data::CmddStringHolder>>(3);
    for (auto& [holder, name] : std::vector<std::pair<std::shared_ptr<data::CmddStringHolder>&, std::string>>{
             {(*detail.imagePathList)[0], "st_011_a"},
             {(*detail.imagePathList)[1], "st_011_b"},
             {(*detail.imagePathList)[2], "../../secret"}}) {
        holder = std::make_shared<data::CmddStringHolder>();
        holder->value = name;
    }
    item->update(detail);
    EXPECT_EQ(item->title, "title");
    EXPECT_TRUE(item->isFavorite && item->canEvolve() && item->hasStory());
    // Pictures end in .jpg, whereas the thumbnail above ends in .rqz. An index past the list gives
    // no path, which differs from the refused value for an unusable name.
    EXPECT_EQ(item->getFullPath(1), res + "/common/still/st_011_b.jpg");
    EXPECT_EQ(item->getFullPath(2), utils::AssetUtil::REFUSED_FILE);
    EXPECT_EQ(item->getFullPath(3), std::nullopt);

    // Updating again without a list must replace the old three paths with an empty list, not keep
    // them or leave pathList unset.
    detail.imagePathList.reset();
    item->update(detail);
    ASSERT_TRUE(item->pathList);
    EXPECT_TRUE(item->pathList->empty());
    EXPECT_FALSE(StillItem::fromCmddStillSelector(1, 4, *still(12, "x", false))->isOpenable());
}

// The sent values are checked on the request, the item values on the stills built from the reply.
// They are separate because the clothes query sends story id 0 but labels its stills with -1.
struct LibraryCase {
    const char* label;
    std::function<void(LibraryService&, LibraryService::Handler)> query;
    std::int32_t sentStoryId, sentCategory, itemCategory, itemStoryId;
};

TEST(LibraryServiceTest, QueriesSendTheirKeysAndLabelTheirStills)
{
    // The character query puts the character id in the request's storyId field: character 5 is
    // sent as story 5 with category 2.
    const std::vector<LibraryCase> cases{
        {"story", [](auto& s, auto h) { s.getStoryStills(12, h); }, 12, 1, 1, 12},
        {"char", [](auto& s, auto h) { s.getCharStills(CharSelectorItem(2, 5, false), h); }, 5, 2, 2, 5},
        {"clothes", [](auto& s, auto h) { s.getClothesStills(h); }, 0, 3, 3, -1},
    };
    for (const auto& c : cases) {
        // A new channel per case ensures that the last request and the reply belong to this case.
        FakeCommandChannel channel;
        LibraryService service(channel);
        std::vector<std::pair<LibraryService::StillList, std::uint32_t>> calls;
        c.query(service, [&](const auto& stills, std::uint32_t num) { calls.emplace_back(stills, num); });
        const auto request = channel.lastSent<data::CmdGetStillList>();
        ASSERT_TRUE(request) << c.label;
        EXPECT_EQ(std::tie(request->storyId, request->category), std::tie(c.sentStoryId, c.sentCategory))
            << c.label;
        EXPECT_EQ(channel.sent.back().commandNo, 130200);

        auto reply = std::make_shared<data::CmdGetStillListResp>();
        // The number differs from the two stills in the list on purpose: the handler must receive
        // the reply's own value, not a count of the list.
        reply->num = 1;
        reply->stillList = std::vector{still(1, "a", true), still(2, "b", false)};
        channel.reply(reply);
        ASSERT_EQ(calls.size(), 1u) << c.label;
        const auto& [stills, num] = calls.front();
        EXPECT_EQ(num, 1u);
        ASSERT_EQ(stills.size(), 2u);
        EXPECT_EQ(std::tie(stills[1]->categoryId, stills[1]->storyId),
                  std::tie(c.itemCategory, c.itemStoryId));
        EXPECT_FALSE(stills[1]->isOpenable());
    }
}

TEST(LibraryServiceTest, AbsentListsAndOtherRepliesCallNoHandlerOrAnEmptyOne)
{
    FakeCommandChannel channel;
    LibraryService service(channel);
    int calls = 0;
    // Starts at a size no reply here produces, so a 0 afterwards proves that the handler wrote it.
    std::size_t lastSize = 99;
    const auto handler = [&](const auto& stills, std::uint32_t) {
        ++calls;
        lastSize = stills.size();
    };
    service.getStoryStills(1, handler);
    channel.reply(std::make_shared<data::CmdGetStillListResp>());
    EXPECT_EQ(std::tie(calls, lastSize), std::make_tuple(1, std::size_t{0}));
    // From here on no query may reach the handler: one gets an error reply, one is dropped and one
    // fails to send. The call count must stay at the 1 from the absent list.
    service.getStoryStills(1, handler);
    channel.reply(std::make_shared<data::CmdErrorOnServer>());
    service.getStoryStills(1, handler);
    channel.dropOne();
    channel.nextResult = -1;
    service.getStoryStills(1, handler);
    EXPECT_EQ(calls, 1);
}

TEST(StoryServiceTest, ScenarioListsComeBackInOrder)
{
    FakeCommandChannel channel;
    StoryService service(channel);
    std::vector<std::string> ids;
    int calls = 0;
    const auto handler = [&](const StoryService::ScenarioList& list) {
        ++calls;
        // Cleared on each call, so an empty result later means that an empty list arrived. The
        // call count tells this apart from a handler that never ran.
        ids.clear();
        for (const auto& item : list) {
            ids.push_back(item->id);
        }
    };
    service.getMainScenarios(3, handler);
    auto request = channel.lastSent<data::CmdGetStoryScenarioList>();
    EXPECT_EQ(std::tie(request->category, request->storyId), std::make_tuple(1, 3));
    auto reply = std::make_shared<data::CmdGetStoryScenarioListResp>();
    reply->storyScenarioList.emplace();
    // Deliberately not in alphabetical order, so any sorting on the way to the handler would be
    // noticed.
    for (const char* id : {"s/b", "s/a", "s/c"}) {
        auto record = std::make_shared<data::CmddStoryScenarioSelector>();
        record->id = id;
        record->title = std::string("t:") + id;
        record->stamina = 5;
        record->numKeys = 1;
        record->isNew = true;
        reply->storyScenarioList->push_back(record);
    }
    channel.reply(reply);
    EXPECT_EQ(ids, (std::vector<std::string>{"s/b", "s/a", "s/c"}));

    service.getCharacterScenarios(2, 4, handler);
    request = channel.lastSent<data::CmdGetStoryScenarioList>();
    EXPECT_EQ(std::tie(request->category, request->storyId), std::make_tuple(2, 4));
    channel.reply(std::make_shared<data::CmdGetStoryScenarioListResp>());
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ids.empty());

    const auto item = ScenarioSelectorItem::fromCmddStoryScenarioSelector(*reply->storyScenarioList->front());
    // Reading through the interface reference checks that the title and the new flag reach code
    // that knows only ICommonSelectListItem.
    const ICommonSelectListItem& entry = *item;
    EXPECT_EQ(entry.title(), "t:s/b");
    EXPECT_TRUE(entry.isNew());
    EXPECT_EQ(std::tie(item->stamina, item->numKeys), std::make_tuple(5, 1));
}

} // namespace
} // namespace vesk::model
