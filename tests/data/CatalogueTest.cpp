// Generated from the catalogue: every class round-trips default and fully populated, and the
// registry keeps its numbering rules.

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/RegisterClass.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace vesk::data {
namespace {

using Wire = std::vector<std::uint8_t>;

// Sets every member to a value other than its default, records nested a few levels deep.
struct Filler {
    // Number of records above the one being filled; 0 is the message itself.
    int depth = 0;
    // Advances as numbers, strings and dates are set, so neighbouring members get different values
    // and a swap shows up.
    int seed = 1;

    // Alternates between small and huge values. Seed 1 gives 17 * 2 = 34, because seed has already
    // advanced when the result is computed, and seed 2 gives 0xFFFFFFF0 - 3. The huge ones do not
    // fit AMF3's 29-bit integer and so exercise the double form as well.
    void operator()(std::string_view, Uint& v) { v = seed++ % 2 == 0 ? 0xFFFFFFF0u - seed : 17u * seed; }
    // As with Uint, both forms occur: seed 1 gives -6, seed 2 gives -(1 << 30), which is below the
    // 29-bit minimum of -(1 << 28).
    void operator()(std::string_view, Int& v) { v = seed++ % 2 == 0 ? -(1 << 30) : -3 * seed; }
    void operator()(std::string_view, Number& v) { v = 0.25 + seed++; }
    void operator()(std::string_view, Boolean& v) { v = true; }
    // The trailing three bytes are one UTF-8 character, so the length in bytes differs from the
    // length in characters.
    void operator()(std::string_view, String& v) { v = "text " + std::to_string(seed++) + " \xE3\x81\x82"; }
    void operator()(std::string_view, Date& v) { v = engine::amf::Date{1.7e12 + seed++}; }
    void operator()(std::string_view, Bytes& v) { v = std::vector<std::uint8_t>{0, 1, 0xFF}; }
    void operator()(std::string_view, IntList& v) { v = std::vector<std::int32_t>{-5, 1 << 29, 7}; }
    void operator()(std::string_view, UintList& v) { v = std::vector<std::uint32_t>{0, 0xFFFFFFFFu}; }
    void operator()(std::string_view, NumberList& v)
    {
        // The last literal is 2^53 + 1, which a double cannot hold. It is rounded to 2^53 before
        // the codec sees it.
        v = std::vector<double>{0.5, 1e20, 9007199254740993.0};
    }
    void operator()(std::string_view, IntMap& v) { v = ObjectMap<Int>{{"1", 3}, {"20", -(1 << 30)}}; }
    void operator()(std::string_view, StringListMap& v)
    {
        // Key "7" has an empty list, which must survive as a present key.
        v = ObjectMap<std::vector<std::string>>{{"1", {"a", "b"}}, {"7", {}}};
    }
    void operator()(std::string_view, Object& v)
    {
        engine::amf::Object object;
        object.traits = std::make_shared<const engine::amf::Traits>(engine::amf::Traits{"", {}, true});
        object.dynamic = {{"win", engine::amf::Value{"v_01"}}};
        v = engine::amf::Value{std::move(object)};
    }
    template <class T>
    void operator()(std::string_view, Rec<T>& v)
    {
        v = make<T>();
    }
    template <class T>
    void operator()(std::string_view, List<T>& v)
    {
        // The list is created before the depth check, so at the limit it is present but empty
        // instead of holding null records.
        v.emplace();
        if (depth < 3) {
            v->push_back(make<T>());
            v->push_back(make<T>());
        }
    }
    template <class T>
    void operator()(std::string_view, RecMap<T>& v)
    {
        // There is no depth check here: at the limit both keys stay, with null records as their
        // values.
        v = ObjectMap<std::shared_ptr<T>>{{"1", make<T>()}, {"16", make<T>()}};
    }
    template <class T>
    std::shared_ptr<T> make()
    {
        // Ends the recursion for records that contain other records. The message is filled at
        // depth 0 and nested records at depths 1, 2 and 3; below that, a record is null.
        if (depth >= 3) {
            return nullptr;
        }
        auto record = std::make_shared<T>();
        // The nested record gets its own Filler, so this one's seed does not move. Two calls in a
        // row, as for a list, give equal contents in separate objects.
        T::visitMembers(*record, Filler{depth + 1, seed * 31});
        return record;
    }
};

struct Sample {
    std::string name;
    // Builds a fresh message on each call; the flag selects populated or default members.
    std::function<std::shared_ptr<Message>(bool)> make;
};

std::vector<Sample> samples()
{
    std::vector<Sample> all;
// The catalogue is included with this macro turning each class entry into one sample, so a class
// added there is tested without touching this file. The members are reached through visitMembers.
#define VESK_CLASS(N, number)                                                                                \
    all.push_back({#N, [](bool populated) {                                                                  \
                       auto message = std::make_shared<N>();                                                 \
                       if (populated) {                                                                      \
                           N::visitMembers(*message, Filler{});                                              \
                       }                                                                                     \
                       return std::shared_ptr<Message>(message);                                             \
                   }});
// Member and end entries expand to nothing, because only the class names are needed here.
#define VESK_MEMBER(type, member)
#define VESK_END()
#include "vesk/data/Catalogue.inc"
#undef VESK_CLASS
#undef VESK_MEMBER
#undef VESK_END
    return all;
}

class CatalogueTest : public testing::TestWithParam<Sample> {};

TEST_P(CatalogueTest, RoundTripsDefaultAndPopulated)
{
    for (const bool populated : {false, true}) {
        const auto message = GetParam().make(populated);
        const Wire bytes = encodeMessage(*message);
        const auto back = decodeMessage(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->cmd(), message->cmd());
        EXPECT_EQ(back->className(), GetParam().name);
        // Comparing bytes rather than members avoids two traps: an unset number is NaN, which
        // never equals itself, and nested records are held by pointer, so equal copies would
        // compare as different.
        EXPECT_EQ(encodeMessage(*back), bytes) << (populated ? "populated" : "default");
    }
}

// Each instance is named after its class, so a failure shows at once which class broke.
INSTANTIATE_TEST_SUITE_P(All, CatalogueTest, testing::ValuesIn(samples()),
                         [](const testing::TestParamInfo<Sample>& info) { return info.param.name; });

TEST(RegistryTest, HoldsTheCatalogueWithItsNumberingRules)
{
    const auto all = RegisterClass::all();
    // The total is the sum of the four counts at the end: 86 + 86 + 4 + 48 = 224. Adding a class
    // means changing the total and the count of its kind.
    ASSERT_EQ(all.size(), 224u);
    std::map<ClassKind, int> counts;
    std::set<int> numbers;
    for (const ClassInfo* info : all) {
        ++counts[info->kind];
        // insert reports false for a number already seen, so this catches two classes sharing one
        // number.
        EXPECT_TRUE(numbers.insert(info->cmd).second) << info->cmd;
        EXPECT_EQ(info->alias, "vesk.data." + std::string(info->name));
        EXPECT_EQ(RegisterClass::byAlias(info->alias), info);
        EXPECT_EQ(RegisterClass::byName(info->name), info);
        EXPECT_EQ(RegisterClass::byCmd(info->cmd), info);
        EXPECT_EQ(info->create()->cmd(), info->cmd);
        if (info->kind == ClassKind::Request) {
            // A reply is numbered one above its request and named after it with "Resp" added:
            // CmdGameStartResp is 10001, so its request is 10000.
            const ClassInfo* reply = RegisterClass::byCmd(info->cmd + 1);
            ASSERT_NE(reply, nullptr) << info->name;
            EXPECT_EQ(reply->kind, ClassKind::Reply);
            EXPECT_EQ(reply->name, std::string(info->name) + "Resp");
            // Looks at the tens digit of the request number, which may be 0 to 3. For 81310 it is
            // 1.
            EXPECT_EQ((info->cmd / 10) % 10 <= 3, true) << info->name;
        }
        if (info->kind == ClassKind::Reply) {
            // The same pairing seen from the other side, so a reply without a request is caught
            // too.
            const ClassInfo* request = RegisterClass::byCmd(info->cmd - 1);
            ASSERT_NE(request, nullptr) << info->name;
            EXPECT_EQ(request->kind, ClassKind::Request);
        }
        // A number above 1000000, the "Cmdd" prefix and the Record kind must go together; none may
        // occur without the others.
        EXPECT_EQ(info->kind == ClassKind::Record, info->cmd > 1000000) << info->name;
        EXPECT_EQ(info->kind == ClassKind::Record, info->name.starts_with("Cmdd")) << info->name;
    }
    EXPECT_EQ(counts[ClassKind::Request], 86);
    EXPECT_EQ(counts[ClassKind::Reply], 86);
    EXPECT_EQ(counts[ClassKind::ErrorReply], 4);
    EXPECT_EQ(counts[ClassKind::Record], 48);
}

TEST(RegistryTest, ErrorRepliesAndNeverSentRequests)
{
    std::set<int> errors;
    std::set<int> neverSent;
    for (const ClassInfo* info : RegisterClass::all()) {
        for (const int cmd : {info->cmd}) {
            if (isErrorResponse(cmd)) {
                errors.insert(cmd);
            }
        }
        if (info->neverSent) {
            // The flag is meant for requests alone, and such a request still needs its reply class
            // to satisfy the pairing test.
            EXPECT_EQ(info->kind, ClassKind::Request);
            neverSent.insert(info->cmd);
        }
    }
    // This set comes from isErrorResponse, not from the class kind. The two differ: 990401 has the
    // ErrorReply kind but is not in the set.
    EXPECT_EQ(errors, (std::set<int>{990101, 990201, 999001}));
    EXPECT_EQ(neverSent, (std::set<int>{10300, 10400, 80600, 110400, 150700, 190000, 190010}));
    EXPECT_EQ(RegisterClass::byCmd(81311)->name, "CmdContinueBattleResp");
    EXPECT_EQ(RegisterClass::byCmd(81301)->name, "CmdGetSpecifiedItemsResp");
}

TEST(RegistryTest, StatusMismatchDecodesLikeAnyClassButIsNoErrorReply)
{
    const auto message = decodeMessage(encodeMessage(CmdErrorStatusMismatch{}));
    ASSERT_NE(std::dynamic_pointer_cast<const CmdErrorStatusMismatch>(message), nullptr);
    EXPECT_EQ(message->cmd(), 990401);
    EXPECT_FALSE(isErrorResponse(message->cmd()));
    EXPECT_EQ(RegisterClass::byCmd(990401)->kind, ClassKind::ErrorReply);
}

} // namespace
} // namespace vesk::data
