/*
 * Feeds small XML documents and stored fixtures to the scenario reader and compares the resulting
 * model, or the error text, with expected values. Tables of named cases drive parameterised tests:
 * a case's fragment is wrapped in a minimal document, read, and checked through the one node it
 * concerns. Error cases also pin which failure is reported when a document holds several. The last
 * tests query a finished model for lookups, clothes, anime lists and path resolution. Text
 * cleaning is checked twice, against written results and against a slow reference implementation.
 */
#include "vesk/adventure/scenario/ScenarioReader.hpp"

#include "vesk/adventure/scenario/ScenarioText.hpp"

#include "engine/app/ArgumentError.hpp"

#include "ScenarioTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>

namespace vesk::adventure::scenario {
namespace {

using namespace testsupport;

// Returns a reference into the scenario, so callers keep the scenario in a local for as long as
// they use the paragraph. It takes the first paragraph of the first scene without checking that
// there are no others; at() throws when either is missing.
const PNode& onlyParagraph(const Scenario& s)
{
    return s.scenes.at(0).pList.at(0);
}

// --- The hand-written fixtures against their golden dumps (VESK_UPDATE_GOLDEN=1 rewrites them).

class ScenarioGoldenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScenarioGoldenTest, FixtureLoadsIntoTheModelOfItsGoldenDump)
{
    const std::string name = GetParam();
    // The fixture's name goes into the URL because the reader derives the scenario id from the
    // URL's last part.
    const auto scenario = read(readFixture(name + ".xml"), "/res/adv/scenario/" + name + ".xml");
    const std::string dump = ModelDump::of(*scenario);
    const std::string golden = fixturePath("golden/" + name + ".txt");
    // Only the presence of the variable counts, so even an empty value or 0 rewrites the file. The
    // comparison below still runs and then reads back what was just written.
    if (std::getenv("VESK_UPDATE_GOLDEN") != nullptr) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is read again. Binary mode keeps line breaks as they are, which a
        // byte-for-byte comparison needs.
        std::ofstream(golden, std::ios::binary) << dump;
    }
    EXPECT_EQ(dump, readFixture("golden/" + name + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScenarioGoldenTest,
                         ::testing::Values("story_full", "story_branches", "story_main_00"));

// --- Attribute kinds.

struct WholeCase {
    // Becomes the suffix of the generated test name, so it must be unique within its table and
    // hold only letters, digits or underscores.
    const char* name;
    std::string value;
    std::int32_t expected;
};

class WholeNumberTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberTest, ReadsTheLeadingIntegerIntoThirtyTwoBits)
{
    const auto& c = GetParam();
    // The value lands unescaped between single quotes, so a case must not contain a quote, an
    // ampersand or a less-than sign.
    const auto s = read(inParagraph("<enter ref='c' anime='a' x='" + c.value + "' y='1'/>"));
    EXPECT_EQ(std::get<EnterNode>(onlyParagraph(*s).children.at(0)).x, c.expected);
}

// Reading stops at the first character that does not fit, so "12px" gives 12 and "abc" gives 0.
// Values outside the range clamp instead of wrapping: 99999999999 becomes 2147483647. The lowest
// value is spelled -2147483647 - 1 because 2147483648 alone does not fit a 32-bit int. An empty
// value has no place here, since an empty x is a reading error.
INSTANTIATE_TEST_SUITE_P(
    Values, WholeNumberTest,
    ::testing::Values(WholeCase{"zero", "0", 0}, WholeCase{"leadingSpaceAndSign", " -7", -7},
                      WholeCase{"plusSign", "+15", 15}, WholeCase{"unitSuffixStops", "12px", 12},
                      WholeCase{"noNumberIsZero", "abc", 0}, WholeCase{"loneSignIsZero", "-", 0},
                      WholeCase{"pastThirtyTwoBitsSaturates", "99999999999", 2147483647},
                      WholeCase{"belowThirtyTwoBitsSaturates", "-99999999999", -2147483647 - 1},
                      WholeCase{"tenThousandDigitsSaturate", std::string(10000, '9'), 2147483647},
                      WholeCase{"lowestValue", "-2147483648", -2147483647 - 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecimalCase {
    const char* name;
    std::string value;
    double expected;
};

class DecimalNumberTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalNumberTest, ReadsTheLeadingDecimal)
{
    const auto& c = GetParam();
    const auto s = read(inParagraph("<cueAvatar ref='a' duration='" + c.value + "'/>"));
    const double duration = std::get<CueAvatarNode>(onlyParagraph(*s).children.at(0)).duration;
    // NaN compares unequal to itself, so an expected NaN needs its own check; EXPECT_EQ would fail
    // even on the right result. The remaining values are compared exactly, without a tolerance.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(duration)) << duration;
    } else {
        EXPECT_EQ(duration, c.expected);
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Unlike whole numbers, text without a leading number gives NaN here, not 0, and so do the words
// "inf" and "nan". An empty attribute counts as absent and takes the default 0. A partial match
// keeps its valid start: "1e" is 1 and "0x10" is the 0 before the x. Magnitudes beyond a double
// become infinite or zero, as with 1 after ten thousand decimal zeros.
INSTANTIATE_TEST_SUITE_P(
    Values, DecimalNumberTest,
    ::testing::Values(DecimalCase{"emptyTakesTheDefault", "", 0}, DecimalCase{"secondsSuffix", "2.5s", 2.5},
                      DecimalCase{"exponent", "-1e1", -10}, DecimalCase{"spaceAndPlus", " +3", 3},
                      DecimalCase{"leadingPoint", ".5", 0.5}, DecimalCase{"bareExponentStops", "1e", 1},
                      DecimalCase{"hexReadsItsZero", "0x10", 0}, DecimalCase{"noNumberIsNaN", "abc", kNaN},
                      DecimalCase{"infIsNaN", "inf", kNaN}, DecimalCase{"nanIsNaN", "nan", kNaN},
                      DecimalCase{"loneSignIsNaN", "-", kNaN},
                      DecimalCase{"overflowIsInfinite", "1e400", kInf},
                      DecimalCase{"negativeOverflow", "-1e400", -kInf},
                      DecimalCase{"underflowIsZero", "1e-400", 0},
                      DecimalCase{"tenThousandDigitsAreInfinite", std::string(10000, '9'), kInf},
                      DecimalCase{"tinyFractionIsZero", "0." + std::string(10000, '0') + "1", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Carries two expectations for one attribute because the defaults differ: loop is false on enter
// and true on play. Reading both from the same text shows whether a default or the written value
// was used.
struct FlagCase {
    const char* name;
    const char* attribute;
    bool enterLoop;
    bool playLoop;
};

class FlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagTest, IsTrueOnlyForTrueAndYes)
{
    const auto& c = GetParam();
    // The play step needs a declared effect only when its anime is not empty. With anime='' the
    // bare effect, which has no animation, raises no error and the test can look at loop alone.
    const auto s = read(inParagraph("<enter ref='c' anime='a' x='0' y='0' " + std::string(c.attribute) +
                                        "/><play ref='fx' anime='' x='0' y='0' " + c.attribute + "/>",
                                    "<effect id='fx'/>"));
    const auto& steps = onlyParagraph(*s).children;
    EXPECT_EQ(std::get<EnterNode>(steps.at(0)).loop, c.enterLoop);
    EXPECT_EQ(std::get<PlayNode>(steps.at(1)).loop, c.playLoop);
}

// An unrecognised word such as "True" or "1" is false on both steps, so it overrides play's
// default of true. An empty value does not: it yields false and true, just like an absent
// attribute.
INSTANTIATE_TEST_SUITE_P(Values, FlagTest,
                         ::testing::Values(FlagCase{"absentTakesTheDefault", "", false, true},
                                           FlagCase{"emptyTakesTheDefault", "loop=''", false, true},
                                           FlagCase{"lowerTrue", "loop='true'", true, true},
                                           FlagCase{"yes", "loop='yes'", true, true},
                                           FlagCase{"letterCaseMatters", "loop='True'", false, false},
                                           FlagCase{"one", "loop='1'", false, false},
                                           FlagCase{"no", "loop='no'", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Required text attributes need only be present, so ref='' and anime='' load, whereas an empty
// required number such as x='' is refused. Surrounding spaces in filter survive, and an empty
// label gives no labels rather than one empty label.
TEST(ScenarioReaderTest, TextAttributesKeepWhatIsWrittenAndRequiredOnesMayBeEmpty)
{
    const auto s = read(inParagraph("<enter ref='' anime='' label='' x='0' y='0' filter=' a b '/>"));
    const auto& enter = std::get<EnterNode>(onlyParagraph(*s).children.at(0));
    EXPECT_EQ(enter.ref, "");
    EXPECT_EQ(enter.anime, "");
    EXPECT_EQ(enter.filter, " a b ");
    EXPECT_TRUE(enter.labels.empty());
}

// --- Paragraph music and background.

struct KeepCase {
    const char* name;
    const char* attributes;
    // Expected for both bgm and background, which follow the same rule and are given the same text
    // in a case.
    std::string value;
    bool hasAttr;
};

class KeepableAttributeTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepableAttributeTest, ClearAndAbsentBothKeepWhatPlays)
{
    const auto& c = GetParam();
    // The attributes belong on the paragraph element itself, so the document is spelled out here
    // instead of using inParagraph, which fills a paragraph's contents.
    const auto s = read("<scenario><scenes><scene id='s'><p " + std::string(c.attributes) +
                        "/></scene></scenes></scenario>");
    const PNode& p = onlyParagraph(*s);
    EXPECT_EQ(p.bgm, c.value);
    EXPECT_EQ(p.hasBgmAttr, c.hasAttr);
    EXPECT_EQ(p.background, c.value);
    EXPECT_EQ(p.hasBackgroundAttr, c.hasAttr);
}

// The value alone cannot tell "keep" from "set to nothing", as both are empty strings; the flag
// can. Both absent and _clear give an empty value with the flag false, while a written empty value
// sets the flag to true.
INSTANTIATE_TEST_SUITE_P(Values, KeepableAttributeTest,
                         ::testing::Values(KeepCase{"absent", "", "", false},
                                           KeepCase{"clear", "bgm='_clear' background='_clear'", "", false},
                                           KeepCase{"empty", "bgm='' background=''", "", true},
                                           KeepCase{"anId", "bgm='m1' background='m1'", "m1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Jump targets.

struct HrefCase {
    const char* name;
    const char* href;
    std::optional<std::string> scenarioId;
    std::string sceneId;
    std::string text;
};

class HrefTest : public ::testing::TestWithParam<HrefCase> {};

TEST_P(HrefTest, SplitsAtTheFirstColon)
{
    const auto& c = GetParam();
    const auto s = read("<scenario><scenes><scene id='s'><jump href='" + std::string(c.href) +
                        "'/></scene></scenes></scenario>");
    // The dereference relies on the document above containing a jump and no select, because a
    // select would leave this optional empty.
    const JumpNode& jump = *s->scenes.at(0).jump;
    EXPECT_EQ(jump.scenarioId, c.scenarioId);
    EXPECT_EQ(jump.sceneId, c.sceneId);
    EXPECT_EQ(jump.hasScenarioId(), c.scenarioId.has_value());
    EXPECT_EQ(jump.toString(), c.text);
}

// Text before the first colon is the scenario and all the rest is the scene, so "a:b:c" splits
// into "a" and "b:c". An empty scenario part is stored as no value, not as an empty string, which
// makes ":s3" equal to "s3". The end marker _end is kept as an ordinary scene id, with or without
// a scenario before it.
INSTANTIATE_TEST_SUITE_P(
    Values, HrefTest,
    ::testing::Values(
        HrefCase{"sceneHere", "s2", std::nullopt, "s2", "JumpNode{sceneId:s2}"},
        HrefCase{"otherScenario", "story_b:s3", "story_b", "s3", "JumpNode{scenarioId:story_b,sceneId:s3}"},
        HrefCase{"emptyScenarioPartIsHere", ":s3", std::nullopt, "s3", "JumpNode{sceneId:s3}"},
        HrefCase{"end", "_end", std::nullopt, "_end", "JumpNode{sceneId:_end}"},
        HrefCase{"endOfOther", "story_b:_end", "story_b", "_end",
                 "JumpNode{scenarioId:story_b,sceneId:_end}"},
        HrefCase{"onlyTheFirstColonSplits", "a:b:c", "a", "b:c", "JumpNode{scenarioId:a,sceneId:b:c}"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Labels.

struct LabelCase {
    const char* name;
    std::string attribute;
    std::vector<std::string> labels;
};

class LabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTest, SplitsAtRunsOfWhiteSpace)
{
    const auto& c = GetParam();
    const auto s = read(inParagraph("<cue ref='c' " + c.attribute + "/>"));
    EXPECT_EQ(std::get<CueNode>(onlyParagraph(*s).children.at(0)).labels, c.labels);
}

// Tabs and breaks are written as character references because XML attribute normalisation turns
// literal ones into plain spaces, which would leave those separators untested. The ideographic
// space is multi-byte UTF-8 text and stays inside its label.
INSTANTIATE_TEST_SUITE_P(
    Values, LabelTest,
    ::testing::Values(LabelCase{"runsAndEnds", "label='  a  b '", {"a", "b"}},
                      LabelCase{"empty", "label=''", {}}, LabelCase{"absent", "", {}},
                      LabelCase{"single", "label='wave'", {"wave"}},
                      LabelCase{"tabsAndBreaks", "label='a&#9;b&#10;c&#12;d'", {"a", "b", "c", "d"}},
                      LabelCase{"ideographicSpaceIsNoSeparator", "label='a\u3000b'", {"a\u3000b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Text cleaning.

// The rule as written, searching every run at every position: quadratic, for comparison only.
std::string cleanByTheRule(const std::string& t)
{
    // Looks at single bytes, so multi-byte characters such as the ideographic space pass through
    // as text.
    const auto ws = [&t](std::size_t i) { return ScenarioText::isWhiteSpace(t[i]); };
    // True at the end of the text or directly in front of a line break; the break itself lies
    // after position k.
    const auto lineEnd = [&t](std::size_t k) { return k == t.size() || t[k] == '\n'; };
    std::string out;
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t run = i;
        while (run < t.size() && ws(run)) {
            ++run;
        }
        // The line start is judged from the input, not from what has been written to out. In
        // "a\n\nb" the first break goes as trailing space before the second, and the second then
        // goes as leading space after the first, which leaves "ab".
        if ((i == 0 || t[i - 1] == '\n') && run > i) {
            i = run;
            continue;
        }
        std::size_t best = i;
        // Goes up to and including run, since the run may reach the end of the text. The last
        // match wins, so the longest removable stretch is taken: in "a\n  \nb" from index 1 it is
        // index 4, the second break, which then stays as the only one.
        for (std::size_t k = i + 1; k <= run; ++k) {
            best = lineEnd(k) ? k : best;
        }
        if (best > i) {
            i = best;
            continue;
        }
        // Reached when nothing can be removed at i. Each pass either skips a non-empty stretch or
        // copies one byte, so i grows every time and the loop ends.
        out += t[i++];
    }
    return out;
}

struct TextCase {
    const char* name;
    std::string text;
    std::string cleaned;
};

class TextCleaningTest : public ::testing::TestWithParam<TextCase> {};

// Checks the reference function against the same written results, so that the comparison on random
// text below rests on a rule already pinned by hand.
TEST_P(TextCleaningTest, RemovesWhiteSpaceAtLineStartsAndLineEnds)
{
    const auto& c = GetParam();
    EXPECT_EQ(ScenarioText::clean(c.text), c.cleaned);
    EXPECT_EQ(cleanByTheRule(c.text), c.cleaned);
}

INSTANTIATE_TEST_SUITE_P(Values, TextCleaningTest,
                         ::testing::Values(TextCase{"indentedLines", "  a \n  b", "a\nb"},
                                           TextCase{"emptyLineTakesBothBreaks", "a\n\nb", "ab"},
                                           TextCase{"blankLineLeavesOneBreak", "a\n  \nb", "a\nb"},
                                           TextCase{"innerSpacesStay", "a  b\tc", "a  b\tc"},
                                           TextCase{"trailingRunAtTheEnd", "a \t\n \n", "a"},
                                           TextCase{"ideographicSpaceIsText", "\u3000a\n\u3000b",
                                                    "\u3000a\n\u3000b"},
                                           TextCase{"crBeforeBreak", "a\r\nb\f\n", "a\nb"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextCleaningTest, ALongMixedTextMatchesTheRule)
{
    // A fixed seed and the standard's exact definition of mt19937 give the same sequence on every
    // run. The pieces are picked by remainder because the results of the library's distributions
    // may differ between implementations.
    std::mt19937 random(7);
    const std::string pieces[] = {" ",  "  ", "\t",   "\n",     "\n\n", "\r\n",
                                  "\f", "a",  "word", "\u3000", "言葉", "{0}"};
    std::string text;
    while (text.size() < 20000) {
        // Pieces are appended whole, so multi-byte characters are never cut; the text may run past
        // 20000 bytes by part of the last piece.
        text += pieces[random() % std::size(pieces)];
    }
    EXPECT_EQ(ScenarioText::clean(text), cleanByTheRule(text));
}

// A later text element replaces the earlier one entirely, which is why the first one's speaker is
// gone as well. Text inside the child element is left out, and the spaces before it then count as
// trailing. The speaker is not cleaned and keeps its spaces.
TEST(ScenarioReaderTest, TextIsTheOwnTextCleanedAndTheLastTextCounts)
{
    const auto s =
        read(inParagraph("<text speaker=' ミカ '>ignored</text><text>  one\n   two  <b>child</b></text>"));
    const PNode& p = onlyParagraph(*s);
    ASSERT_TRUE(p.hasTextNode());
    EXPECT_EQ(p.text->text, "one\ntwo");
    EXPECT_FALSE(p.text->hasSpeaker());
    const auto spoken = read(inParagraph("<text speaker=' ミカ '>x</text>"));
    EXPECT_EQ(onlyParagraph(*spoken).text->speaker, " ミカ ");
    EXPECT_TRUE(onlyParagraph(*spoken).text->hasSpeaker());
}

// --- Choices.

struct ChoiceCase {
    // The fields below separate three outcomes: hasSelect can be true while options is empty, and
    // jump holds a value only when the scene has no select.
    const char* name;
    std::string scene;
    bool hasSelect;
    std::vector<std::string> options;
    std::optional<std::string> jump;
};

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, SelectsWinOverJumps)
{
    const auto& c = GetParam();
    const auto s = read("<scenario><scenes><scene id='s'>" + c.scene + "</scene></scenes></scenario>");
    const SceneNode& scene = s->scenes.at(0);
    EXPECT_EQ(scene.select.has_value(), c.hasSelect);
    // Collects the scene ids in order, so the comparison also covers how several select elements
    // merge into one list.
    std::vector<std::string> options;
    if (scene.select) {
        for (const auto& option : scene.select->options) {
            options.push_back(option.sceneId);
        }
    }
    EXPECT_EQ(options, c.options);
    EXPECT_EQ(scene.hasSelectOptions(), !c.options.empty());
    EXPECT_EQ(scene.jump ? std::optional(scene.jump->sceneId) : std::nullopt, c.jump);
}

// Order in the document does not matter between the two kinds: a select before or after a jump
// removes it, and even an empty select does. Several selects join into one, giving a, b, c. Among
// several jumps the first counts, the reverse of text elements, where the last one does.
INSTANTIATE_TEST_SUITE_P(
    Values, ChoiceTest,
    ::testing::Values(
        ChoiceCase{"selectBeforeJump",
                   "<select><option href='a'>A</option></select><jump href='j'/>",
                   true,
                   {"a"},
                   {}},
        ChoiceCase{"jumpBeforeSelect",
                   "<jump href='j'/><select><option href='a'>A</option></select>",
                   true,
                   {"a"},
                   {}},
        ChoiceCase{
            "twoSelectsInOrder",
            "<select><option href='a'/><option href='b'/></select><p/><select><option href='c'/></select>",
            true,
            {"a", "b", "c"},
            {}},
        ChoiceCase{"emptySelectEndsTheStory", "<select/><jump href='j'/>", true, {}, {}},
        ChoiceCase{"firstJumpOnly", "<jump href='j1'/><jump href='j2'/>", false, {}, "j1"},
        ChoiceCase{"neither", "<p/>", false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The label joins the option's own text from both sides of the child element and drops the child's
// text. One locked option is enough for the whole select to count as locked. Character 9 is
// accepted on the second option because the range is checked only for locked ones.
TEST(ScenarioReaderTest, OptionsKeepTheirLabelsLocksAndCharacters)
{
    const auto s = read("<scenario><scenes><scene id='s'><select>"
                        "<option href='x:a' locked='yes' characterId='3'>扉<i>left out</i>を開ける</option>"
                        "<option href='b' characterId='9'>Plain</option>"
                        "</select></scene></scenes></scenario>");
    const SelectNode& select = *s->scenes.at(0).select;
    EXPECT_TRUE(select.isLocked());
    EXPECT_EQ(select.options.at(0).label(), "扉を開ける");
    EXPECT_EQ(select.options.at(0).toString(), "OptionNode{scenarioId:x,sceneId:a,locked:true,charId:3}");
    EXPECT_EQ(select.options.at(1).toString(), "OptionNode{sceneId:b,locked:false,charId:9}");
    EXPECT_FALSE(select.options.at(1).isLocked());
}

// --- Reading errors, each with its exact text.

struct ErrorCase {
    const char* name;
    std::string xml;
    // Compared as a whole string, so a changed word or punctuation mark in the reader's messages
    // fails the case.
    std::string message;
};

class ReadingErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReadingErrorTest, FailsWithItsText)
{
    const auto& c = GetParam();
    EXPECT_EQ(readingError(c.xml), c.message);
}

// Builds the message for a missing required attribute; where is the element and attribute joined
// by a dot, as in "cast.src".
std::string missing(const std::string& where)
{
    return "属性値の設定が必要です: " + where;
}

// Puts the contents directly under the scene, where selects, jumps and paragraphs belong; steps
// within a paragraph use inParagraph instead.
std::string inScene(const std::string& contents)
{
    return "<scenario><scenes><scene id='s'>" + contents + "</scene></scenes></scenario>";
}

std::string inDefs(const std::string& defs)
{
    return "<scenario><defs>" + defs + "</defs></scenario>";
}

// The wrong root wins over the cast without attributes inside it. Cases usually supply the
// neighbouring attributes so that the named one is the only gap, as when castId still gives src.
// The play cases refer to an effect that does not exist, yet the missing attribute is what gets
// reported. Empty numbers count as missing, as in characterId='' and length=''.
INSTANTIATE_TEST_SUITE_P(
    Required, ReadingErrorTest,
    ::testing::Values(
        ErrorCase{"wrongRootBeforeAttributes", "<story><defs><cast/></defs></story>", "Syntax error"},
        ErrorCase{"sceneId", "<scenario><scenes><scene/></scenes></scenario>", missing("scene.id")},
        ErrorCase{"castId", inDefs("<cast src='a'/>"), missing("cast.id")},
        ErrorCase{"castSrc", inDefs("<cast id='a'/>"), missing("cast.src")},
        ErrorCase{"animationSrc", inDefs("<animation id='a'/>"), missing("animation.src")},
        ErrorCase{"soundSrc", inDefs("<sound id='a'/>"), missing("sound.src")},
        ErrorCase{"backgroundSrc", inDefs("<background id='a'/>"), missing("background.src")},
        ErrorCase{"effectId", inDefs("<effect/>"), missing("effect.id")},
        ErrorCase{"effectChild", inDefs("<effect id='e'><sound id='s'/></effect>"), missing("sound.src")},
        ErrorCase{"avatarId", inDefs("<avatar characterId='1'/>"), missing("avatar.id")},
        ErrorCase{"avatarCharacter", inDefs("<avatar id='a' characterId=''/>"),
                  missing("avatar.characterId")},
        ErrorCase{"enterRef", inParagraph("<enter anime='a' x='0' y='0'/>"), missing("enter.ref")},
        ErrorCase{"enterAnime", inParagraph("<enter ref='c' x='0' y='0'/>"), missing("enter.anime")},
        ErrorCase{"enterEmptyX", inParagraph("<enter ref='c' anime='a' x='' y='0'/>"), missing("enter.x")},
        ErrorCase{"enterY", inParagraph("<enter ref='c' anime='a' x='0'/>"), missing("enter.y")},
        ErrorCase{"playAnime", inParagraph("<play ref='e' x='0' y='0'/>"), missing("play.anime")},
        ErrorCase{"playX", inParagraph("<play ref='e' anime='a' y='0'/>"), missing("play.x")},
        ErrorCase{"cueRef", inParagraph("<cue/>"), missing("cue.ref")},
        ErrorCase{"exitRef", inParagraph("<exit/>"), missing("exit.ref")},
        ErrorCase{"enterAvatarX", inParagraph("<enterAvatar ref='a' y='0'/>"), missing("enterAvatar.x")},
        ErrorCase{"cueAvatarRef", inParagraph("<cueAvatar/>"), missing("cueAvatar.ref")},
        ErrorCase{"exitAvatarRef", inParagraph("<exitAvatar/>"), missing("exitAvatar.ref")},
        ErrorCase{"transitionType", inParagraph("<transition length='1'/>"), missing("transition.type")},
        ErrorCase{"transitionLength", inParagraph("<transition type='fade' length=''/>"),
                  missing("transition.length")},
        ErrorCase{"voiceRef", inParagraph("<voice/>"), missing("voice.ref")},
        ErrorCase{"seRef", inParagraph("<se/>"), missing("se.ref")},
        ErrorCase{"optionHref", inScene("<select><option/></select>"), missing("option.href")},
        ErrorCase{"jumpHref", inScene("<jump/>"), missing("jump.href")}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent characterId reads as 0, which a locked option refuses just like 7. A cast with the
// right id does not satisfy a play step, which looks for effects. The last two cases fix the order
// of checks: play references are examined only after all scenes are read, so the second scene's
// missing id is reported first, and a scene's paragraphs are read before its select even when they
// follow it.
INSTANTIATE_TEST_SUITE_P(
    Content, ReadingErrorTest,
    ::testing::Values(
        ErrorCase{"lockedWithoutCharacter", inScene("<select><option href='a' locked='yes'/></select>"),
                  "charId is out of range: 0"},
        ErrorCase{"lockedPastSix",
                  inScene("<select><option href='a' locked='true' characterId='7'/></select>"),
                  "charId is out of range: 7"},
        ErrorCase{"playOfNoEffect",
                  inParagraph("<play ref='nope' anime='a' x='0' y='0'/>", "<cast id='nope' src='c'/>"),
                  "playタグのref属性が未定義のeffect idを参照しています: nope"},
        ErrorCase{"effectWithoutAnimation",
                  inParagraph("<play ref='fx' anime='a' x='0' y='0'/>",
                              "<effect id='fx'><sound id='s' src='s'/></effect>"),
                  "effectタグ(id=fx)にanimationタグが含まれていません"},
        ErrorCase{"attributeErrorsComeBeforePlayErrors",
                  "<scenario><scenes><scene id='a'><p><play ref='nope' anime='a' x='0' y='0'/></p></scene>"
                  "<scene/></scenes></scenario>",
                  missing("scene.id")},
        ErrorCase{"paragraphsAreReadBeforeTheChoice",
                  inScene("<select><option href='a' locked='yes'/></select><p><se/></p>"),
                  missing("se.ref")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScenarioReaderTest, MalformedXmlFailsWithTheParsersDescriptionBeforeAnyOtherCheck)
{
    // The root is wrong too, but parsing fails first. The offset counts from zero: <story> takes 7
    // bytes, <cast> takes 6 and the next two are the closing tag's opening, so 15 is where the
    // mismatched name begins.
    EXPECT_EQ(readingError("<story><cast></story>"), "Malformed XML at byte 15: Start-end tags mismatch");
    EXPECT_EQ(readingError(""), "Malformed XML at byte 0: No document element found");
}

// The table above compares only message text; this one pins the exception type that callers can
// catch. The two documents that must load show the limits of the checks: an unlocked option may
// carry any of these numbers, such as 9, and a play step with an empty anime may name an
// undeclared effect.
TEST(ScenarioReaderTest, ALockedOptionOutOfRangeIsAnArgumentError)
{
    EXPECT_THROW((void)read(inScene("<select><option href='a' locked='yes' characterId='0'/></select>")),
                 engine::ArgumentError);
    EXPECT_NO_THROW((void)read(inScene("<select><option href='a' characterId='9'/></select>")));
    EXPECT_NO_THROW((void)read(inParagraph("<play ref='nope' anime='' x='0' y='0'/>")));
}

// Missing sections give empty lists, an empty title and version 0, and firstScene() returns null,
// which callers must check.
TEST(ScenarioReaderTest, AnEmptyRootLoadsWithNothingInIt)
{
    const auto s = read("<scenario/>");
    EXPECT_TRUE(s->resources.empty());
    EXPECT_TRUE(s->scenes.empty());
    EXPECT_EQ(s->firstScene(), nullptr);
    EXPECT_EQ(s->toString(), "Scenario{id:test,title:,version:0}");
}

TEST(ScenarioReaderTest, HonoursAByteOrderMarkAndReplacesInvalidUtf8)
{
    const auto bom = read("\xEF\xBB\xBF<scenario title='t'/>");
    EXPECT_EQ(bom->title, "t");
    // Starts with the little-endian mark, so each unit is appended low byte first: U+3042 becomes
    // 0x42, then 0x30.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t c : std::u16string(u"<scenario title='\u3042'/>")) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    EXPECT_EQ(read(utf16)->title, "\u3042");
    // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that the following tag does
    // not complete. Each becomes one U+FFFD, and the quote and tag after them are still
    // recognised.
    const auto invalid = read(inParagraph("<text speaker='a\xFF'>b\xC3</text>"));
    EXPECT_EQ(onlyParagraph(*invalid).text->speaker, "a\uFFFD");
    EXPECT_EQ(onlyParagraph(*invalid).text->text, "b\uFFFD");
}

TEST(ScenarioReaderTest, IdAndFolderComeFromTheUrl)
{
    const auto s = read("<scenario/>", "/res/adv/scenario/story_main/story_main_00/story_main_00.xml");
    EXPECT_EQ(s->id, "story_main_00");
    EXPECT_EQ(s->baseDir, "/res/adv/scenario/story_main/story_main_00/");
    // The first ".xml" in the file name is removed, not the last, so "a.xml.bak.xml" becomes
    // "a.bak.xml".
    EXPECT_EQ(read("<scenario/>", "/res/a.xml.bak.xml")->id, "a.bak.xml");
}

// --- Queries.

TEST(ScenarioQueryTest, LookupsFindTheFirstTopLevelDeclarationOfTheirKind)
{
    const auto full = read(readFixture("story_full.xml"));
    EXPECT_EQ(full->findCastById("mika")->src, "cast/mika.ssae");
    EXPECT_EQ(full->findCastById("glow"), nullptr) << "effect children are not searched";
    EXPECT_EQ(full->findCastById("sparkle"), nullptr) << "an animation is no cast";
    EXPECT_EQ(full->findAvatarById("hero")->charId, 2);
    EXPECT_EQ(full->findEffectById("fx_glow")->getAnimationNode()->id, "glow");
    EXPECT_EQ(full->findEffectById("fx_glow")->getSoundNode()->id, "se_glow");
    EXPECT_EQ(full->findEffectById("mika"), nullptr);

    std::vector<std::string> animations;
    for (const auto& node : full->getAnimations()) {
        animations.push_back(node->id);
    }
    // Wider than findCastById: casts are included next to animations, and children of effects such
    // as glow are too.
    EXPECT_EQ(animations, (std::vector<std::string>{"mika", "sparkle", "glow", "glow_b"}));
    // Stops the test on a wrong count, since the next line indexes the second avatar.
    ASSERT_EQ(full->getAvatars().size(), 2U);
    EXPECT_EQ(full->getAvatars()[1]->charId, 5);

    const auto branches = read(readFixture("story_branches.xml"));
    EXPECT_EQ(branches->findCastById("kai")->src, "kai.ssae");
    EXPECT_EQ(branches->firstScene()->id, "start");
    // "Right" and "right" are two scenes of the fixture, told apart only by case; the first has a
    // jump and the second none, so a lookup that ignored case would show here.
    EXPECT_EQ(branches->findSceneById("Right")->jump->sceneId, "_end");
    EXPECT_EQ(branches->findSceneById("right")->jump, std::nullopt);
    EXPECT_EQ(branches->findSceneById("RIGHT"), nullptr);
}

TEST(ScenarioQueryTest, AvatarClothesFillTheirSlots)
{
    // The clothes path is the attribute put after a fixed folder, and the name is the part after
    // the slash, so up/u1 is named u1. head is written but empty while the other slots checked
    // below are absent; both leave the slot without an item.
    const auto s = read(inDefs("<avatar id='a' characterId='1' up='up/u1' head='' arm='arm/a7'/>"));
    const auto clothes = s->findAvatarById("a")->toCharClothes();
    EXPECT_EQ(clothes->up()->path, "/common/image/clothes/up/u1");
    EXPECT_EQ(clothes->up()->name, "u1");
    EXPECT_EQ(clothes->arm()->path, "/common/image/clothes/arm/a7");
    for (const auto slot :
         {model::ClothesItem::UNDER, model::ClothesItem::HEAD, model::ClothesItem::FACE,
          model::ClothesItem::GLASSES, model::ClothesItem::PIERCE, model::ClothesItem::MOUTH}) {
        EXPECT_FALSE(clothes->hasItem(slot)) << slot;
    }
}

// Names are grouped by cast: c collects b, then a, and the second b adds nothing, nor does the cue
// without anime. A play step is booked under the cast inside its effect, fxc, not under fx, and
// the sound beside it is skipped. That cast also fulfils the effect's need for an animation.
TEST(ScenarioQueryTest, AnimeListsHoldDistinctNamesInOrderOfFirstUse)
{
    const auto s =
        read(inParagraph("<enter ref='c' anime='b' x='0' y='0'/><cue ref='c' anime='a'/>"
                         "<cue ref='c' anime='b'/><cue ref='c'/><play ref='fx' anime='p' x='0' y='0'/>"
                         "<enterAvatar ref='av' anime='face' x='0' y='0'/>",
                         "<effect id='fx'><sound id='s' src='s'/><cast id='fxc' src='f'/></effect>"));
    EXPECT_EQ(s->usedAnimesByCastId,
              (Scenario::AnimeLists{{"c", {"b", "a"}}, {"fxc", {"p"}}, {"av", {"face"}}}));
}

TEST(ScenarioQueryTest, NamesResolveInsideTheResourceDirectoryOnly)
{
    const auto s = read("<scenario/>", "/res/adv/scenario/main/m00/m00.xml");
    EXPECT_EQ(s->resolvePath("cast/a.ssae"), "/res/adv/scenario/main/m00/cast/a.ssae");
    // Two steps up from main/m00 lead to the scenario folder, and the single dot vanishes.
    EXPECT_EQ(s->resolvePath("../../common/./a.ssae"), "/res/adv/scenario/common/a.ssae");
    // Five steps up use m00, main, scenario, adv and finally res, so the result would lie outside
    // the resource directory and is refused.
    EXPECT_EQ(s->resolvePath("../../../../../x"), std::nullopt);
    // Being refused does not depend on leaving the directory: an absolute path, a scheme, a
    // backslash, an empty name and a doubled slash are each turned down for their form.
    for (const char* refused : {"../../../../../../etc/passwd", "/etc/passwd", "file:///etc/passwd",
                                "http://host/a.ssae", "a\\b", "", "a//b"}) {
        EXPECT_EQ(s->resolvePath(refused), std::nullopt) << refused;
    }
    const auto outside = read("<scenario/>", "/data/story/x.xml");
    EXPECT_EQ(outside->resolvePath("a/b.png"), "/data/story/a/b.png");
    EXPECT_EQ(outside->resolvePath("../b.png"), std::nullopt)
        << "outside the resources, its own folder confines";
}

} // namespace
} // namespace vesk::adventure::scenario
