/*
 * Runs ResourceUpdatePlan::decide over a table of stored versions, offered ids and base addresses,
 * and compares the kind of plan, its URLs in order and the presence of an error text. The rows
 * share one parameterized test body, so a new situation needs a row and nothing else.
 */
#include "vesk/boot/ResourceUpdatePlan.hpp"

#include <gtest/gtest.h>

namespace vesk::boot {
namespace {

using Kind = ResourceUpdatePlan::Kind;

const std::string BASE = "http://127.0.0.1:8000/respack/";

// local is the stored version, with -1 in the row where none is stored. urls holds bare file names
// in fetch order; the test body puts BASE in front, so a row can't expect another base.
struct PlanCase {
    const char* name;
    int local;
    std::vector<std::string> ids;
    std::optional<std::string> base;
    Kind kind;
    std::vector<std::string> urls;
};

class ResourceUpdatePlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(ResourceUpdatePlanTest, ChoosesThePacksToFetch)
{
    const auto& c = GetParam();
    const auto plan = ResourceUpdatePlan::decide(c.local, c.ids, c.base);
    EXPECT_EQ(plan.kind, c.kind);
    // A full pack is the one kind that must ask for the old content to be emptied first; diffs
    // build on what is there.
    EXPECT_EQ(plan.emptyFirst(), c.kind == Kind::FullPack);
    std::vector<std::string> expected;
    for (const auto& name : c.urls) {
        expected.push_back(BASE + name);
    }
    EXPECT_EQ(plan.urls, expected);
    // An error text goes with a ConfigurationError and with no other kind.
    EXPECT_EQ(plan.error.empty(), c.kind != Kind::ConfigurationError);
}

const std::vector<std::string> FIVE_TO_SEVEN{"5", "6", "7"};

// The number in a file name is padded to six digits, so id 7 gives 000007.pack while 1234567 keeps
// its seven. With 5, 6 and 7 offered, stored versions 5 and 6 both give the diffs 5 and 6, and 3
// or 9 gives the full pack of 7. One malformed id spoils the whole list, and a stored version
// equal to the latest needs no base.
INSTANTIATE_TEST_SUITE_P(
    Versions, ResourceUpdatePlanTest,
    testing::Values(
        PlanCase{"latestStored", 7, FIVE_TO_SEVEN, BASE, Kind::Nothing, {}},
        PlanCase{"noneStored", -1, FIVE_TO_SEVEN, BASE, Kind::FullPack, {"000007.pack"}},
        PlanCase{"belowOldest", 3, FIVE_TO_SEVEN, BASE, Kind::FullPack, {"000007.pack"}},
        PlanCase{"betweenTakesAllDiffsButTheLast",
                 6,
                 FIVE_TO_SEVEN,
                 BASE,
                 Kind::Diffs,
                 {"000005.diff", "000006.diff"}},
        PlanCase{"oldestStored", 5, FIVE_TO_SEVEN, BASE, Kind::Diffs, {"000005.diff", "000006.diff"}},
        PlanCase{"aboveLatestTakesTheFullPack", 9, FIVE_TO_SEVEN, BASE, Kind::FullPack, {"000007.pack"}},
        PlanCase{"aboveTheOnlyOneTakesTheFullPack", 9, {"7"}, BASE, Kind::FullPack, {"000007.pack"}},
        PlanCase{"oneIdEqual", 7, {"7"}, BASE, Kind::Nothing, {}},
        PlanCase{"longIdStaysWhole", -1, {"1234567"}, BASE, Kind::FullPack, {"1234567.pack"}},
        PlanCase{"equalNeedsNoBase", 7, FIVE_TO_SEVEN, std::nullopt, Kind::Nothing, {}},
        PlanCase{"emptyList", -1, {}, BASE, Kind::ConfigurationError, {}},
        PlanCase{"noBase", 6, FIVE_TO_SEVEN, std::nullopt, Kind::ConfigurationError, {}},
        PlanCase{"emptyBase", -1, FIVE_TO_SEVEN, std::string{}, Kind::ConfigurationError, {}},
        PlanCase{"negativeId", -1, {"-2", "7"}, BASE, Kind::ConfigurationError, {}},
        PlanCase{"fraction", -1, {"5", "6.5"}, BASE, Kind::ConfigurationError, {}},
        PlanCase{"notANumber", -1, {"7a"}, BASE, Kind::ConfigurationError, {}},
        PlanCase{"emptyId", -1, {""}, BASE, Kind::ConfigurationError, {}},
        PlanCase{"hugeId", -1, {"99999999999999999999"}, BASE, Kind::ConfigurationError, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vesk::boot
