/*
 * Checks that the text forms of the enumerations resolve to the right shared object or fail with
 * an exact message. One parameter table serves six parse functions, each wrapped in a lambda that
 * returns the common base type IEnum. Results are compared by address, so a parse function that
 * built a new equal object would fail. A separate test ties the ids of AttributeKind to their
 * positions in VALUES.
 */
#include "vesk/sspjplayer/data/AlphaBlendType.hpp"
#include "vesk/sspjplayer/data/AttributeKind.hpp"
#include "vesk/sspjplayer/data/BlendType.hpp"
#include "vesk/sspjplayer/data/InterpolationType.hpp"
#include "vesk/sspjplayer/data/PartType.hpp"
#include "vesk/sspjplayer/data/PartsSortMode.hpp"

#include "engine/app/ArgumentError.hpp"

#include "support/SspjTestXml.hpp"

#include <functional>

namespace vesk::sspjplayer {
namespace {

using test::messageOf;

// A row with an expected object must parse without throwing, and its message is not looked at.
struct ParseCase {
    std::string text;
    std::function<const IEnum&(std::string_view)> parse;
    const IEnum* expected; // null: an ArgumentError with `message`
    std::string message;
};

class EnumParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EnumParse, GivesTheSharedValueOrTheExactError)
{
    const ParseCase& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(&c.parse(c.text), c.expected);
    } else {
        EXPECT_EQ(messageOf<engine::ArgumentError>([&] { (void)c.parse(c.text); }), c.message);
    }
}

// The explicit return type matters: a lambda without one returns by value, and the address
// comparison in the test would then see a copy instead of the shared object.
const auto partType = [](std::string_view t) -> const IEnum& { return PartType::parse(t); };
const auto sortMode = [](std::string_view t) -> const IEnum& { return PartsSortMode::parse(t); };
const auto alphaBlend = [](std::string_view t) -> const IEnum& { return AlphaBlendType::parse(t); };
const auto blend = [](std::string_view t) -> const IEnum& { return BlendType::parse(t); };
const auto interpolation = [](std::string_view t) -> const IEnum& { return InterpolationType::parse(t); };
const auto kind = [](std::string_view t) -> const IEnum& { return AttributeKind::parse(t); };

// Letter case is part of what the rows pin down. Part types, sort modes and blend types match
// exactly, so "Normal", "Z" and "Add" are refused there, while alpha blend types, interpolation
// types and attribute kinds accept "sUb", "LINEAR" and "posx".
INSTANTIATE_TEST_SUITE_P(
    TextForms, EnumParse,
    ::testing::Values(ParseCase{"null", partType, &PartType::Null, {}},
                      ParseCase{"instance", partType, &PartType::Instance, {}},
                      ParseCase{"Normal", partType, nullptr, "Unknown type: Normal"},
                      ParseCase{"prio", sortMode, &PartsSortMode::PRIO, {}},
                      ParseCase{"z", sortMode, &PartsSortMode::Z, {}},
                      ParseCase{"Z", sortMode, nullptr, "Unknown mode: Z"},
                      ParseCase{"ADD", alphaBlend, &AlphaBlendType::Add, {}},
                      ParseCase{"sUb", alphaBlend, &AlphaBlendType::Sub, {}},
                      ParseCase{"screen", alphaBlend, nullptr, "Unknown type: screen"},
                      ParseCase{"", alphaBlend, nullptr, ""}, ParseCase{"mul", blend, &BlendType::Mul, {}},
                      ParseCase{"Add", blend, nullptr, "Unknown blend type: Add"},
                      ParseCase{"", interpolation, &InterpolationType::None, {}},
                      ParseCase{"LINEAR", interpolation, &InterpolationType::Linear, {}},
                      ParseCase{"deceleration", interpolation, &InterpolationType::Deceleration, {}},
                      ParseCase{"spline", interpolation, nullptr, "Unknown type: spline"},
                      ParseCase{"posx", kind, &AttributeKind::POSX, {}},
                      ParseCase{"IPRM", kind, &AttributeKind::IPRM, {}},
                      ParseCase{"WOBL", kind, nullptr, "Unknown tag: WOBL"}));

TEST(AttributeKindTest, IdsIndexTheSlotsAndNamesAreTheTags)
{
    ASSERT_EQ(AttributeKind::VALUES.size(), 33U);
    // An id must equal its position in VALUES, so a kind added to one without the other fails
    // here.
    for (std::size_t i = 0; i < AttributeKind::VALUES.size(); ++i) {
        EXPECT_EQ(AttributeKind::VALUES[i]->id(), static_cast<int>(i));
    }
    // The loop alone would accept a consistent reordering; these fixed ids catch a kind inserted
    // ahead of VERT or UVTY, which would shift them.
    EXPECT_EQ(AttributeKind::VERT.id(), 16);
    EXPECT_EQ(AttributeKind::UVTY.id(), 26);
    EXPECT_EQ(AttributeKind::IPRM.name(), "IPRM");
    EXPECT_EQ(BlendType::Sub.name(), "Sub");
    EXPECT_EQ(InterpolationType::Deceleration.id(), 5);
}

} // namespace
} // namespace vesk::sspjplayer
