/*
 * Checks that the lists a client can send are capped and that the server turns down a longer one
 * before its handler runs. The first half walks the message catalogue at compile time, collects
 * the path of each list in the request classes and compares the set with listCaps(). The second
 * half builds real requests by list name from REQUESTS and sends them to a running server. A new
 * list in a request therefore needs both a cap and an entry in REQUESTS, under the same path.
 */
#include "devserver/game/RequestLimits.hpp"

#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::as;

// False unless a specialisation below matches the exact member type.
template <class T>
struct IsList : std::false_type {
};
template <class T>
struct IsList<std::optional<std::vector<T>>> : std::true_type {
};
// A free-form value can hold a list of any length, so it needs a cap like a declared one.
template <>
struct IsList<engine::amf::Value> : std::true_type {
};

// The record class a member holds, itself or in a list or map; void for none.
template <class T>
struct RecordOf {
    using type = void;
};
template <class T>
struct RecordOf<std::shared_ptr<T>> {
    using type = T;
};
template <class T>
struct RecordOf<std::optional<std::vector<std::shared_ptr<T>>>> {
    using type = T;
};
template <class T>
struct RecordOf<std::optional<ObjectMap<std::shared_ptr<T>>>> {
    using type = T;
};

// The lists of Class and of the records it holds, as prefix + member ("list[].member" within
// the records of a list).
template <class Class, int depth = 0>
void collectLists(std::set<std::string>& lists, const std::string& prefix)
{
    // The visit needs an object, but only the names and types of its members are used, so an empty
    // one will do.
    Class probe;
    Class::visitMembers(probe, [&](std::string_view member, const auto& value) {
        using Member = std::decay_t<decltype(value)>;
        const auto path = prefix + std::string(member);
        if constexpr (IsList<Member>::value) {
            lists.insert(path);
        }
        using Record = typename RecordOf<Member>::type;
        // The depth bound ends the template recursion, which would never stop for a record that
        // holds its own type. From depth 0 it goes down three more levels.
        if constexpr (!std::is_void_v<Record> && depth < 3) {
            // For example "CmdWearCostume." with characterList gives
            // "CmdWearCostume.characterList[]." as the prefix for costumeList.
            collectLists<Record, depth + 1>(lists, path + (IsList<Member>::value ? "[]." : "."));
        }
    });
}

template <class Class>
void collectRequestLists(std::set<std::string>& lists)
{
    const std::string_view name = Class::NAME;
    // Leaves out the replies, the plain records and the classes numbered from CmdErrorOnServer up,
    // so what remains are requests. The records are still reached through the requests that hold
    // them.
    if (!name.ends_with("Resp") && !name.starts_with("Cmdd") && Class::CMD < CmdErrorOnServer::CMD) {
        collectLists<Class>(lists, std::string(name) + ".");
    }
}

// "Class.member" of every list, map or free-form member of every request class, the lists of
// its records included.
std::set<std::string> requestLists()
{
    std::set<std::string> lists;
// The catalogue is a list of macro calls. Each class expands to one call of collectRequestLists,
// and the member and end macros expand to nothing.
#define VESK_CLASS(N, number) collectRequestLists<N>(lists);
#define VESK_MEMBER(type, member)
#define VESK_END()
#include "vesk/data/Catalogue.inc"
#undef VESK_CLASS
#undef VESK_MEMBER
#undef VESK_END
    return lists;
}

TEST(RequestLimitsTest, EveryListARequestMayCarryHasACap)
{
    std::set<std::string> capped;
    for (const auto& cap : listCaps()) {
        capped.insert(std::string(cap.request) + "." + std::string(cap.list));
    }
    // Equality works both ways: a list without a cap fails, and so does a cap whose list no longer
    // exists.
    EXPECT_EQ(capped, requestLists());
}

using MakeRequest = std::function<std::shared_ptr<Message>(std::size_t)>;

// A request whose list holds `entries` copies of `entry`.
template <class Request, auto member, class Entry>
MakeRequest filled(Entry entry)
{
    // The entry is captured by copy because the function is stored in REQUESTS and outlives this
    // call.
    return [entry](std::size_t entries) {
        auto request = std::make_shared<Request>();
        auto& list = (*request).*member;
        // Builds the vector from a count and a value. For a shared_ptr entry, all places point at
        // the same record.
        list.emplace(entries, entry);
        return request;
    };
}

// A request whose map holds `entries` distinct keys.
template <class Request, auto member>
MakeRequest keyed()
{
    return [](std::size_t entries) {
        auto request = std::make_shared<Request>();
        auto& map = ((*request).*member).emplace();
        for (std::size_t i = 0; i < entries; ++i) {
            // The keys are "1", "2", "3" and so on, so the size of the map is what gets refused
            // and not a repeated key.
            map.emplace_back(std::to_string(i + 1), 1);
        }
        return request;
    };
}

// A request whose capped list holds that many entries, by list name.
const std::map<std::string_view, MakeRequest> REQUESTS{
    {"itemIds", filled<CmdGetSpecifiedItems, &CmdGetSpecifiedItems::itemIds>(Uint{32})},
    {"supportItemIdList", filled<CmdStartQuest, &CmdStartQuest::supportItemIdList>(Int{41})},
    {"enemyMap", keyed<CmdEndQuest, &CmdEndQuest::enemyMap>()},
    {"chainMap", keyed<CmdEndQuest, &CmdEndQuest::chainMap>()},
    {"comboMap", keyed<CmdEndQuest, &CmdEndQuest::comboMap>()},
    {"positions", filled<CmdGetBanner, &CmdGetBanner::positions>(Uint{1})},
    {"receiveBoxIdList", filled<CmdGetReceiveBoxItem, &CmdGetReceiveBoxItem::receiveBoxIdList>(7.0)},
    {"deviceToken", filled<CmdSetDeviceToken, &CmdSetDeviceToken::deviceToken>(std::uint8_t{0xA5})},
    {"characterList",
     filled<CmdWearCostume, &CmdWearCostume::characterList>(std::make_shared<CmddCharacterToWear>())},
    {"characterList[].costumeList",
     [](std::size_t entries) {
         auto worn = std::make_shared<CmddCharacterToWear>();
         worn->costumeList = std::vector<double>(entries, 11.0);
         auto request = std::make_shared<CmdWearCostume>();
         // The first record has no costume list and the second holds the long one, so a check that
         // looks only at the first record would fail here.
         request->characterList = {std::make_shared<CmddCharacterToWear>(), worn};
         return request;
     }},
};

class ListCapTest : public ::testing::Test {
protected:
    ListCapTest()
    {
        DevServerOptions o;
        o.seedJson = R"({"players": [{"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "A"}]})";
        o.keyHex = "0aff10";
        // The server has to run before the client is made, which takes its port and key.
        server_ = std::make_unique<DevServer>(o);
        server_->start();
        client_ = std::make_unique<test::DevClient>(server_->port(), test::testDevice(0x0f), server_->key());
    }

    // The reason of an error reply, or nothing for any other reply.
    [[nodiscard]] std::optional<std::string> refusal(const Message& request)
    {
        // An error that carries no reason also gives nothing, so only the text tells a cap's
        // refusal apart.
        const auto error = as<CmdErrorOnServer>(client_->call(request));
        return error ? error->reason : std::nullopt;
    }

    std::unique_ptr<DevServer> server_;
    std::unique_ptr<test::DevClient> client_;
};

TEST_F(ListCapTest, ARequestOverACapIsRefusedWithItsReasonBeforeItsHandlerRuns)
{
    for (const auto& cap : listCaps()) {
        const auto make = REQUESTS.find(cap.list);
        // A cap for which REQUESTS has no maker fails here by name instead of going untested.
        ASSERT_NE(make, REQUESTS.end()) << cap.list;
        // With a cap of 10 on itemIds the text would be "itemIds holds 11 entries, more than 10".
        const auto over = std::string(cap.list) + " holds " + std::to_string(cap.most + 1) +
                          " entries, more than " + std::to_string(cap.most);
        // Several caps share one command, such as the three maps of CmdEndQuest, so the count is
        // compared with its value before this request and not with 0.
        const int handled = server_->game().requestCount(cap.cmd);
        EXPECT_EQ(refusal(*make->second(cap.most + 1)), over);
        EXPECT_EQ(server_->game().requestCount(cap.cmd), handled) << cap.list << " reached its handler";
        // At exactly the cap the handler runs, seen in the count below. It may still refuse for
        // reasons of its own, so only the cap's text is ruled out.
        EXPECT_NE(refusal(*make->second(cap.most)), over);
        EXPECT_EQ(server_->game().requestCount(cap.cmd), handled + 1) << cap.list;
    }
}

TEST_F(ListCapTest, AHugeItemListIsRefusedAndTheNextRequestAnsweredAtOnce)
{
    const auto most = mostEntries("itemIds");
    EXPECT_EQ(refusal(*REQUESTS.at("itemIds")(1000000)),
              "itemIds holds 1000000 entries, more than " + std::to_string(most));
    // This server has had no other request of the kind, so 0 shows that the handler never saw the
    // million entries.
    EXPECT_EQ(server_->game().requestCount(CmdGetSpecifiedItems::CMD), 0);
    const auto items = as<CmdGetSpecifiedItemsResp>(client_->call(*REQUESTS.at("itemIds")(most)));
    ASSERT_TRUE(items && items->recoveryItemList);
    // The same id stands in the request `most` times and is answered once for each.
    EXPECT_EQ(items->recoveryItemList->size(), most);
}

} // namespace
} // namespace vesk::devserver
