/*
 * Drives ItemService against a FakeCommandChannel, so no server takes part: a test sends a
 * request, feeds back a prepared reply and checks the outcome. The heal test runs once per table
 * row, each holding a function that makes its reply and the state expected afterwards. The service
 * and the test share one UserStatus, which is how the test sees whether a reply changed it. Two
 * smaller tests cover the built-in item table with its icon paths, and the conversion of wire
 * records into ItemInfo.
 */
#include "vesk/model/ItemService.hpp"

#include "vesk/utils/AssetUtil.hpp"

#include "vesk/data/RegisterClass.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "support/TempDirectory.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vesk::model {
namespace {

using testing::FakeCommandChannel;
using Reply = std::function<std::shared_ptr<data::Message>()>;

// Yields a maker instead of a message, so a fresh reply is built when the case runs. The arguments
// are captured by value because they are gone by then.
Reply byItem(std::uint32_t status, std::uint32_t stamina, double timeToRecover)
{
    return [=] {
        auto r = std::make_shared<data::CmdRecoveryByItemResp>();
        r->status = status;
        r->stamina = stamina;
        r->timeToRecover = timeToRecover;
        return r;
    };
}

Reply inJewel(std::uint32_t status, std::uint32_t stamina, std::uint32_t jewel, double timeToRecover)
{
    return [=] {
        auto r = std::make_shared<data::CmdRecoveryInJewelResp>();
        r->status = status;
        r->stamina = stamina;
        r->jewel = jewel;
        r->timeToRecover = timeToRecover;
        return r;
    };
}

// For replies whose type alone matters; the message keeps its default field values.
template <class T>
Reply plain()
{
    return [] { return std::make_shared<T>(); };
}

struct RecoveryCase {
    const char* label;
    std::uint32_t itemId;
    Reply reply;                                       // none: the send fails
    // The two levels differ: an empty outer optional means no call at all, while a filled outer
    // with an empty inner means the handler ran without a text.
    std::optional<std::optional<std::string>> message; // none: the handler is not called
    std::int32_t stamina, jewels;
    double timeToRecover;
    bool announced;
    int networkErrors;
    std::string error;
};

// Shared by the two rows with status 0, one for an item and one for jewels, which must give the
// same text.
const std::string RECOVERED = "行動力を回復しました。";

class ItemServiceTest : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(ItemServiceTest, UseHealingItem)
{
    const auto& c = GetParam();
    FakeCommandChannel channel;
    // Starting point for each row: rank 3, stamina 10, golds 100, jewels 50, timeToRecover 90000.
    // A row that expects 10, 50 and 90000 therefore asserts that the reply changed nothing.
    auto status = std::make_shared<UserStatus>(3, 10, 100, 50, 90000);
    engine::EventDispatcher serverEvent;
    int announcements = 0;
    const auto listener =
        serverEvent.addEventListener(ItemService::USER_STATUS_UPDATED, [&](auto&) { ++announcements; });
    ItemService service(
        channel, [&] { return status; }, serverEvent);

    // A row without a reply maker makes the channel report -1, and useHealingItem must then return
    // false.
    channel.nextResult = c.reply ? 0 : -1;
    std::vector<std::optional<std::string>> messages;
    // Records how many events had fired when the handler ran. The final count alone could not show
    // which of the two came first.
    std::vector<int> announcementsAtHandler;
    const bool sent = service.useHealingItem(c.itemId, [&](const std::optional<std::string>& m) {
        messages.push_back(m);
        announcementsAtHandler.push_back(announcements);
    });

    // A failed send is recorded by the channel as well, so this holds for the unsent rows too. It
    // has to be an ASSERT because front() on an empty vector is undefined.
    ASSERT_EQ(channel.sent.size(), 1u);
    const auto& request = channel.sent.front();
    EXPECT_TRUE(request.callbackOnError) << "the flow ends on an error reply too";
    EXPECT_FALSE(request.noWait);
    // The item id picks the command. The jewel id sends the jewel count held at that moment, 50
    // from the status above, while other ids travel in the request themselves.
    if (c.itemId == ItemService::ITEM_ID_JEWEL) {
        EXPECT_EQ(request.commandNo, 80810);
        ASSERT_TRUE(channel.lastSent<data::CmdRecoveryInJewel>());
        EXPECT_EQ(channel.lastSent<data::CmdRecoveryInJewel>()->jewelAtRequest, 50u);
    } else {
        EXPECT_EQ(request.commandNo, 80710);
        ASSERT_TRUE(channel.lastSent<data::CmdRecoveryByItem>());
        EXPECT_EQ(channel.lastSent<data::CmdRecoveryByItem>()->itemId, c.itemId);
    }
    EXPECT_EQ(sent, c.reply != nullptr);

    std::string error;
    const auto reply = c.reply ? c.reply() : nullptr;
    if (reply) {
        // An unknown status throws out of the reply call, so the error is caught here and its text
        // kept. Rows with an empty error text also prove that nothing was thrown, as the string
        // then stays empty.
        try {
            channel.reply(reply);
        } catch (const engine::Error& e) {
            error = e.what();
        }
    }
    // The comparison is between shared pointers, so the very same reply object must arrive,
    // exactly once.
    if (reply && data::isErrorResponse(reply->cmd())) {
        EXPECT_EQ(channel.errorReplies, std::vector{reply}) << "the error event carries the reply";
    }
    EXPECT_EQ(error, c.error);
    if (c.message) {
        // Comparing with a one-element vector checks the text and also that the handler ran
        // exactly once.
        EXPECT_EQ(messages, std::vector{*c.message});
        EXPECT_EQ(announcementsAtHandler, std::vector{c.announced ? 1 : 0})
            << "the status is set before the handler";
    } else {
        EXPECT_TRUE(messages.empty());
    }
    // Rank and golds are fixed at 3 and 100 because no reply in the table may touch them.
    EXPECT_EQ(
        std::make_tuple(status->stamina, status->jewels, status->timeToRecover, status->rank, status->golds),
        std::make_tuple(c.stamina, c.jewels, c.timeToRecover, 3, 100));
    EXPECT_EQ(announcements, c.announced ? 1 : 0);
    EXPECT_EQ(channel.networkErrors, c.networkErrors);
}

// Needs its own typed object: a bare std::nullopt in a row would empty the outer optional and mean
// that the handler is not called.
const std::optional<std::string> NONE;

// Only status 0 takes over the recovery time. In item_full the reply says 60 and 0, so stamina
// becomes 60 while timeToRecover stays 90000. Jewel replies with status 0, 1 or 2 also set the
// jewel count, as in jewel_short, where 50 drops to 3. An unknown status leaves the state alone,
// calls the handler without a text and throws, but counts no network error. Replies of another
// type count one network error each, and of these only the mismatch and unrelated ones throw.
INSTANTIATE_TEST_SUITE_P(
    Replies, ItemServiceTest,
    ::testing::Values(
        RecoveryCase{"item_ok", 32, byItem(0, 40, 1000), RECOVERED, 40, 50, 1000, true, 0, ""},
        RecoveryCase{"item_full", 32, byItem(2, 60, 0), "行動力はすでに回復しています。", 60, 50, 90000, true,
                     0, ""},
        RecoveryCase{"item_status1", 32, byItem(1, 60, 0), NONE, 10, 50, 90000, false, 0,
                     "Unknown CmdRecoveryByItemResp status: 1"},
        RecoveryCase{"item_status9", 33, byItem(9, 60, 0), NONE, 10, 50, 90000, false, 0,
                     "Unknown CmdRecoveryByItemResp status: 9"},
        RecoveryCase{"item_mismatch", 32, plain<data::CmdErrorStatusMismatch>(), NONE, 10, 50, 90000, false,
                     1, "CmdRecoveryByItem: Unknown response: [object CmdErrorStatusMismatch]"},
        RecoveryCase{"item_other", 32, plain<data::CmdGetUserStatusResp>(), NONE, 10, 50, 90000, false, 1,
                     "CmdRecoveryByItem: Unknown response: [object CmdGetUserStatusResp]"},
        RecoveryCase{"item_unsent", 32, nullptr, std::nullopt, 10, 50, 90000, false, 0, ""},
        RecoveryCase{"item_server_error", 32, plain<data::CmdErrorOnServer>(), NONE, 10, 50, 90000, false, 1,
                     ""},
        RecoveryCase{"item_session_invalid", 33, plain<data::CmdErrorSessionInvalid>(), NONE, 10, 50, 90000,
                     false, 1, ""},
        RecoveryCase{"jewel_ok", 1, inJewel(0, 60, 40, 0), RECOVERED, 60, 40, 0, true, 0, ""},
        RecoveryCase{"jewel_short", 1, inJewel(1, 10, 3, 0), "ジュエル不足です。", 10, 3, 90000, true, 0, ""},
        RecoveryCase{"jewel_full", 1, inJewel(2, 60, 50, 0),
                     "行動力はすでに回復済みのため、\nジュエル消費は行われませんでした。", 60, 50, 90000,
                     true, 0, ""},
        RecoveryCase{"jewel_status5", 1, inJewel(5, 60, 0, 0), NONE, 10, 50, 90000, false, 0,
                     "Unknown CmdRecoveryInJewel.status: 5"},
        RecoveryCase{"jewel_mismatch", 1, plain<data::CmdErrorStatusMismatch>(), NONE, 10, 50, 90000, false,
                     1, "CmdErrorStatusMismatch"},
        RecoveryCase{"jewel_other", 1, plain<data::CmdGetUserStatusResp>(), NONE, 10, 50, 90000, false, 1,
                     "CmdRecoveryInJewel: Unknown response: [object CmdGetUserStatusResp]"},
        RecoveryCase{"jewel_unsent", 1, nullptr, std::nullopt, 10, 50, 90000, false, 0, ""},
        RecoveryCase{"jewel_server_error", 1, plain<data::CmdErrorOnServer>(), NONE, 10, 50, 90000, false, 1,
                     ""},
        RecoveryCase{"jewel_maintenance", 1, plain<data::CmdServerMaintenance>(), NONE, 10, 50, 90000, false,
                     1, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ItemServiceTableTest, BuiltInItemsAndIconFiles)
{
    FakeCommandChannel channel;
    engine::EventDispatcher serverEvent;
    // The status source may return null here because the test only looks up table entries and
    // builds paths.
    const ItemService service(
        channel, [] { return nullptr; }, serverEvent);
    ASSERT_TRUE(service.find(32));
    EXPECT_EQ(service.find(32)->iconFileName, "tea_01");
    EXPECT_EQ(service.find(33)->name, "ロイヤルブレンド");
    EXPECT_EQ(service.find(1)->category, 1u);
    EXPECT_EQ(service.find(1)->unit, "個");
    // An unknown id gives null from find, whereas getSmallIconFile throws for the same id further
    // down.
    EXPECT_EQ(service.find(2), nullptr);

    const vesk::testing::TempDirectory dir{"vesk-items"};
    // The directories are set before initNativeResDir runs, and resDir is read last, so the
    // expected paths below start with the temporary directory's resource path.
    utils::AssetUtil::setDirectories({dir.path(), dir.path(), std::nullopt, "1.0.0"});
    utils::AssetUtil::initNativeResDir();
    const std::string res = utils::AssetUtil::resDir();
    // Varies just the two inputs that decide the path: category 11 leads to the clothes
    // thumbnails, category 12 to the common item folder.
    const auto icon = [](std::uint32_t category, const std::string& name) {
        return ItemService::getIconFile(ItemInfo(5, name, "n", "d", 1, category));
    };
    EXPECT_EQ(icon(11, "cl_101"), res + "/common/image/clothes/thumbnail_cl/cl_101.rqz");
    EXPECT_EQ(icon(12, "cl_101"), res + "/common/image/item/cl_101.rqz");
    // A name that climbs out of the folder or looks like a URL gives the REFUSED_FILE value; it
    // does not throw.
    EXPECT_EQ(icon(12, "../cl_101"), utils::AssetUtil::REFUSED_FILE);
    EXPECT_EQ(icon(12, "file:x"), utils::AssetUtil::REFUSED_FILE);
    EXPECT_EQ(service.getSmallIconFile(32), res + "/common/image/item_S/tea_01_s.rqz");
    EXPECT_THROW((void)service.getSmallIconFile(2), engine::Error);
}

TEST(ItemInfoTest, ConversionsAndUnits)
{
    data::CmddItem item;
    item.itemId = 40;
    item.imgFileName = "cake";
    item.num = 3;
    item.itemCategory = 5;
    // A default String and an empty one must both fall back to the standard unit.
    for (const auto& unit : {data::String{}, data::String{""}}) {
        item.unit = unit;
        EXPECT_EQ(ItemInfo::fromCmddItem(item)->unit, "個");
    }
    item.unit = "枚";
    EXPECT_EQ(ItemInfo::fromCmddItem(item)->unit, "枚");
    EXPECT_EQ(ItemInfo::fromCmddItem(item)->smallIconFileName(), "cake_s");

    data::CmddShopItem shop;
    shop.shopItemId = 900;
    shop.ownNum = 5;
    const auto fromShop = ItemInfo::fromCmddShopItem(shop);
    // The shop item id becomes the item id. The count is 1 even though ownNum is 5, so the owned
    // number must not leak into it.
    EXPECT_EQ(std::tie(fromShop->itemId, fromShop->count, fromShop->category), std::make_tuple(900u, 1u, 9u));
}

} // namespace
} // namespace vesk::model
