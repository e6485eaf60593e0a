/*
 * Turns a scenario document into a Scenario. readBuffer parses the bytes and hands the root
 * element to read, which takes the title and version, then the declarations, then the scenes, and
 * at the end lets AnimeCollector walk the result. Element turns attributes into typed values, with
 * a fallback or an error for absent ones, on top of number parsers that accept any text beginning
 * with a number. Unknown elements are skipped, while a missing required attribute ends the reading
 * with an exception.
 */
#include "vesk/adventure/scenario/ScenarioReader.hpp"

#include "vesk/adventure/scenario/ScenarioText.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"
#include "engine/display/text/Utf8.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>
#include <type_traits>

namespace vesk::adventure::scenario {
namespace {

using Kind = ResourceNode::Kind;

// The six characters that isspace accepts in the "C" locale, tested without regard to the current
// locale or to whether char is signed.
bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text with every malformed UTF-8 sequence as U+FFFD.
std::string validUtf8(std::string_view text)
{
    // Pure ASCII is valid as it stands and skips the decoding. The cast matters where char is
    // signed: bytes from 0x80 up would be negative there and pass as ASCII.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(text);
    }
    return engine::encodeUtf8(engine::decodeUtf8(text));
}

// Moves i past leading white space and a sign; true for a minus.
bool skipSpaceAndSign(std::string_view value, std::size_t& i)
{
    while (i < value.size() && isCSpace(value[i])) {
        ++i;
    }
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        // Compares the sign and steps over it at once. Just one sign is taken: "--5" leaves the
        // second minus in place, and leadingWhole then finds no digit and gives 0.
        return value[i++] == '-';
    }
    return false;
}

// Reads the whole number the value starts with and ignores the rest: " 12px" gives 12 and "abc"
// gives 0. Values beyond 32 bits stop at the nearest end, so "-9999999999" gives -2147483648.
std::int32_t leadingWhole(std::string_view value)
{
    std::size_t i = 0;
    const bool negative = skipSpaceAndSign(value, i);
    // The negative side reaches one further, 2147483648 against 2147483647, so that the lowest
    // 32-bit value can be read.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t magnitude = 0;
    for (; i < value.size() && isDigit(value[i]); ++i) {
        // Clamping after each digit keeps the product within 64 bits however many digits follow.
        magnitude = std::min(magnitude * 10 + (value[i] - '0'), limit);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// The decimal that the value starts with, NaN when none does.
double leadingDecimal(std::string_view value)
{
    std::size_t i = 0;
    const bool negative = skipSpaceAndSign(value, i);
    // std::from_chars takes neither white space nor a plus, so it gets the text after them, and
    // the sign is applied to the result at the end.
    const std::size_t start = i;
    // The decimal order of the first significant digit, to tell overflow from underflow.
    std::int64_t order = 0;
    bool significant = false;
    std::size_t digits = 0;
    for (; i < value.size() && isDigit(value[i]); ++i, ++digits) {
        significant = significant || value[i] != '0';
        // Leading zeros do not count: "0012.5" has order 2.
        order += significant ? 1 : 0;
    }
    if (i < value.size() && value[i] == '.') {
        for (++i; i < value.size() && isDigit(value[i]); ++i, ++digits) {
            // Each zero between the point and the first other digit lowers the order: "0.005" has
            // order -2.
            order -= significant || value[i] != '0' ? 0 : 1;
            significant = significant || value[i] != '0';
        }
    }
    // A digit on either side of the point is enough, so "5." and ".5" are numbers, while "." and
    // "-" are not.
    if (digits == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The number ends here unless the exponent has digits of its own: "2e" and "2e+" both read as
    // 2.
    std::size_t end = i;
    if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < value.size() && (value[j] == '+' || value[j] == '-')) {
            negativeExponent = value[j] == '-';
            ++j;
        }
        std::int64_t exponent = 0;
        const std::size_t exponentStart = j;
        for (; j < value.size() && isDigit(value[j]); ++j) {
            // The cap keeps a long exponent from overflowing and still lies far beyond what a
            // double can hold.
            exponent = std::min<std::int64_t>(exponent * 10 + (value[j] - '0'), 1'000'000'000);
        }
        if (j > exponentStart) {
            end = j;
            order += negativeExponent ? -exponent : exponent;
        }
    }
    double result = 0;
    const auto parsed = std::from_chars(value.data() + start, value.data() + end, result);
    // The same error stands for too large and too small, and result is left untouched, so the
    // order decides: "1e400" has order 401 and becomes infinity, "1e-400" has order -399 and
    // becomes 0.
    if (parsed.ec == std::errc::result_out_of_range) {
        result = significant && order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -result : result;
}

// A run of separators counts as one, so leading, trailing and doubled ones give no empty label,
// and a blank value gives an empty list.
std::vector<std::string> splitLabels(std::string_view value)
{
    std::vector<std::string> labels;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && ScenarioText::isWhiteSpace(value[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < value.size() && !ScenarioText::isWhiteSpace(value[i])) {
            ++i;
        }
        if (i > start) {
            labels.emplace_back(value.substr(start, i - start));
        }
    }
    return labels;
}

// The text directly inside the element, child elements left out.
std::string ownText(const pugi::xml_node& node)
{
    std::string text;
    for (const pugi::xml_node child : node.children()) {
        // Child elements and CDATA sections split the text into several nodes, which are joined in
        // document order: "ab", a child element and "cd" give "abcd".
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return validUtf8(text);
}

// The attributes of one element by kind, raising the reading error of a missing required one.
class Element {
public:
    explicit Element(const pugi::xml_node& node) : node_(node) {}

    // The fallback stands in for an absent attribute only; one written as empty gives "". The
    // number and flag readers below treat both cases alike.
    [[nodiscard]] std::string text(const char* name, const char* fallback = "") const
    {
        const pugi::xml_attribute attribute = node_.attribute(name);
        return attribute ? validUtf8(attribute.value()) : std::string(fallback);
    }
    // Asks for presence, not content: an attribute written as empty passes.
    [[nodiscard]] std::string requiredText(const char* name) const
    {
        const pugi::xml_attribute attribute = node_.attribute(name);
        if (!attribute) {
            missing(name);
        }
        return validUtf8(attribute.value());
    }
    [[nodiscard]] std::int32_t whole(const char* name, std::int32_t fallback) const
    {
        // pugixml gives an empty string, not null, for an absent attribute, so the first character
        // can be read without a test. Text without a number is not a fallback case: it gives 0.
        const char* value = node_.attribute(name).value();
        return *value == '\0' ? fallback : leadingWhole(value);
    }
    // Stricter than requiredText: an empty value counts as missing here.
    [[nodiscard]] std::int32_t requiredWhole(const char* name) const
    {
        const char* value = node_.attribute(name).value();
        if (*value == '\0') {
            missing(name);
        }
        return leadingWhole(value);
    }
    [[nodiscard]] double decimal(const char* name, double fallback) const
    {
        const char* value = node_.attribute(name).value();
        // Text that does not start with a number gives NaN rather than the fallback, so users of
        // the value must be ready for it.
        return *value == '\0' ? fallback : leadingDecimal(value);
    }
    [[nodiscard]] double requiredDecimal(const char* name) const
    {
        const char* value = node_.attribute(name).value();
        if (*value == '\0') {
            missing(name);
        }
        return leadingDecimal(value);
    }
    [[nodiscard]] bool flag(const char* name, bool fallback) const
    {
        // Any text other than the exact "true" and "yes" means false, even where the fallback is
        // true: "TRUE" and "1" switch a default loop off.
        const std::string_view value = node_.attribute(name).value();
        if (value.empty()) {
            return fallback;
        }
        return value == "true" || value == "yes";
    }

private:
    [[noreturn]] void missing(const char* name) const
    {
        // Names the element and the attribute, as in "exit.ref". It does not return, so the
        // callers go on to use the value without an else.
        throw engine::Error(std::string("属性値の設定が必要です: ") + node_.name() + "." + name);
    }

    // A handle into the document, not a copy, so an Element must not outlive the parsed document.
    pugi::xml_node node_;
};

// How one of the four anime steps reads its attributes.
struct AnimeRule {
    // readStep fills these three by position, so their order counts: {true, false, true} for
    // "enter" means a required anime, no loop by default and a required position.
    bool animeRequired;
    bool loopDefault;
    bool positionRequired;
};

BaseAnimeNode readAnime(const pugi::xml_node& node, const AnimeRule& rule)
{
    const Element e(node);
    BaseAnimeNode step;
    step.ref = e.requiredText("ref");
    // An optional anime that is absent becomes "", which AnimeCollector later passes over.
    step.anime = rule.animeRequired ? e.requiredText("anime") : e.text("anime");
    step.labels = splitLabels(e.text("label"));
    step.loop = e.flag("loop", rule.loopDefault);
    step.x = rule.positionRequired ? e.requiredWhole("x") : e.whole("x", 0);
    step.y = rule.positionRequired ? e.requiredWhole("y") : e.whole("y", 0);
    step.filter = e.text("filter");
    return step;
}

template <typename Step>
Step anime(const pugi::xml_node& node, const AnimeRule& rule)
{
    Step step;
    // Fills just the shared base part, so Step has to derive from BaseAnimeNode; returning Step
    // itself keeps the kind of step apart in the variant.
    static_cast<BaseAnimeNode&>(step) = readAnime(node, rule);
    return step;
}

std::optional<SceneItemNode> readStep(const pugi::xml_node& node)
{
    const std::string_view name = node.name();
    const Element e(node);
    if (name == "enter") {
        return anime<EnterNode>(node, {true, false, true});
    }
    if (name == "play") {
        return anime<PlayNode>(node, {true, true, true});
    }
    if (name == "cue") {
        return anime<CueNode>(node, {false, false, false});
    }
    if (name == "enterAvatar") {
        return anime<EnterAvatarNode>(node, {false, false, true});
    }
    if (name == "cueAvatar") {
        CueAvatarNode step;
        step.ref = e.requiredText("ref");
        step.label = e.text("label");
        step.loop = e.flag("loop", true);
        // An omitted position is -1 here, whereas "cue" uses 0, so a written -1 cannot be told
        // from none.
        step.x = e.whole("x", -1);
        step.y = e.whole("y", -1);
        step.duration = e.decimal("duration", 0);
        step.filter = e.text("filter");
        return step;
    }
    if (name == "exit") {
        return ExitNode{e.requiredText("ref")};
    }
    if (name == "exitAvatar") {
        return ExitAvatarNode{e.requiredText("ref")};
    }
    if (name == "transition") {
        TransitionNode step;
        step.typeName = e.requiredText("type");
        step.length = e.requiredDecimal("length");
        return step;
    }
    if (name == "voice") {
        return VoiceNode{e.requiredText("ref")};
    }
    if (name == "se") {
        return SENode{e.requiredText("ref")};
    }
    // Not an error: readParagraph drops elements that are no step.
    return std::nullopt;
}

// "_clear" and an absent attribute keep what plays or shows.
void readKeepable(const Element& e, const char* name, std::string& value, bool& hasAttr)
{
    // The marker doubles as the fallback, so one comparison covers both cases. An attribute
    // written as empty differs from it and counts as set.
    value = e.text(name, PNode::CLEAR);
    hasAttr = value != PNode::CLEAR;
    if (!hasAttr) {
        value.clear();
    }
}

PNode readParagraph(const pugi::xml_node& node)
{
    const Element e(node);
    PNode p;
    readKeepable(e, "bgm", p.bgm, p.hasBgmAttr);
    p.bgmEffect = e.text("bgmEffect");
    readKeepable(e, "background", p.background, p.hasBackgroundAttr);
    for (const pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::string_view(child.name()) == "text") {
            // Steps add up in document order, but a second text element replaces the first, so the
            // last one is the paragraph's line.
            p.text = TextNode{ScenarioText::clean(ownText(child)), Element(child).text("speaker")};
        } else if (auto step = readStep(child)) {
            p.children.push_back(std::move(*step));
        }
    }
    return p;
}

OptionNode readOption(const pugi::xml_node& node)
{
    const Element e(node);
    JumpNode target = JumpNode::fromHref(e.requiredText("href"));
    const bool locked = e.flag("locked", false);
    const std::int32_t charId = e.whole("characterId", 0);
    // Only a locked option needs a character from 1 to 6. Without a "characterId" it has 0 and is
    // refused, while an unlocked one may carry any number.
    if (locked && (charId < 1 || charId > 6)) {
        throw engine::ArgumentError("charId is out of range: " + std::to_string(charId));
    }
    return {std::move(target), ownText(node), locked, charId};
}

SceneNode readScene(const pugi::xml_node& node)
{
    SceneNode scene;
    scene.id = Element(node).requiredText("id");
    for (const pugi::xml_node p : node.children("p")) {
        scene.pList.push_back(readParagraph(p));
    }
    // A choice takes precedence: a scene with both elements loses its jump. Several select
    // elements merge into one list in document order, and a select without options still makes an
    // empty choice.
    if (node.child("select")) {
        SelectNode select;
        for (const pugi::xml_node group : node.children("select")) {
            for (const pugi::xml_node option : group.children("option")) {
                select.options.push_back(readOption(option));
            }
        }
        scene.select = std::move(select);
    } else if (const pugi::xml_node jump = node.child("jump")) {
        scene.jump = JumpNode::fromHref(Element(jump).requiredText("href"));
    }
    return scene;
}

// Only the id and the character are required; an omitted clothes value is "", which leaves that
// slot bare in toCharClothes.
std::shared_ptr<AvatarNode> readAvatar(const pugi::xml_node& node)
{
    const Element e(node);
    auto avatar = std::make_shared<AvatarNode>(e.requiredText("id"));
    avatar->charId = e.requiredWhole("characterId");
    avatar->up = e.text("up");
    avatar->under = e.text("under");
    avatar->head = e.text("head");
    avatar->face = e.text("face");
    avatar->glasses = e.text("glasses");
    avatar->pierce = e.text("pierce");
    avatar->mouth = e.text("mouth");
    avatar->arm = e.text("arm");
    return avatar;
}

// The declarations among the element's children, effects with theirs.
Scenario::Resources readDeclarations(const pugi::xml_node& parent, int depth)
{
    Scenario::Resources out;
    for (const pugi::xml_node node : parent.children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        const std::string_view name = node.name();
        const Element e(node);
        if (name == "cast") {
            // Read in a statement of its own, because the order in which arguments are evaluated
            // is not fixed: with both attributes missing, the id is the one reported.
            auto id = e.requiredText("id");
            out.push_back(std::make_shared<CastNode>(std::move(id), e.requiredText("src")));
        } else if (name == "animation") {
            auto id = e.requiredText("id");
            out.push_back(std::make_shared<AnimationNode>(std::move(id), e.requiredText("src")));
        } else if (name == "sound") {
            auto id = e.requiredText("id");
            out.push_back(std::make_shared<SoundNode>(std::move(id), e.requiredText("src")));
        } else if (name == "background") {
            auto id = e.requiredText("id");
            out.push_back(std::make_shared<BackgroundNode>(std::move(id), e.requiredText("src")));
        } else if (name == "effect" && depth < ScenarioReader::kMaxEffectDepth) {
            auto id = e.requiredText("id");
            // Calls itself for the children, one level deeper. The depth test above bounds the
            // recursion; effects beyond it are skipped like unknown elements.
            out.push_back(std::make_shared<EffectNode>(std::move(id), readDeclarations(node, depth + 1)));
        } else if (name == "avatar") {
            out.push_back(readAvatar(node));
        }
    }
    return out;
}

// Step 5 of the reading: each anime step's anime under the id of the file that plays it.
class AnimeCollector {
public:
    explicit AnimeCollector(Scenario& scenario) : scenario_(scenario) {}

    void collect()
    {
        for (const SceneNode& scene : scenario_.scenes) {
            for (const PNode& p : scene.pList) {
                for (const SceneItemNode& step : p.children) {
                    std::visit([this](const auto& s) { visit(s); }, step);
                }
            }
        }
    }

private:
    template <typename Step>
    void visit(const Step& step)
    {
        // Must be tested first: PlayNode derives from BaseAnimeNode too, and the general branch
        // would file its anime under the effect's id instead of the animation's. Steps without an
        // anime, such as ExitNode, match neither branch and add nothing.
        if constexpr (std::is_same_v<Step, PlayNode>) {
            visitPlay(step);
        } else if constexpr (std::is_base_of_v<BaseAnimeNode, Step>) {
            if (!step.anime.empty()) {
                add(step.ref, step.anime);
            }
        }
    }

    void visitPlay(const PlayNode& play)
    {
        // Returns before the lookup, so an empty anime raises no error even when the effect is
        // undefined.
        if (play.anime.empty()) {
            return;
        }
        const auto effect = scenario_.findEffectById(play.ref);
        if (!effect) {
            throw engine::Error("playタグのref属性が未定義のeffect idを参照しています: " + play.ref);
        }
        const auto animation = effect->getAnimationNode();
        if (!animation) {
            throw engine::Error("effectタグ(id=" + effect->id + ")にanimationタグが含まれていません");
        }
        // With effect "e1" holding animation "a1", a step that plays "hit" on "e1" files "hit"
        // under "a1", the id by which the project plan looks it up.
        add(animation->id, play.anime);
    }

    void add(const std::string& key, const std::string& anime)
    {
        // The set tells whether the anime is new, and the vector keeps the order of first use:
        // steps playing "b", "a", "b" give the list "b", "a".
        if (seen_[key].insert(anime).second) {
            scenario_.usedAnimesByCastId[key].push_back(anime);
        }
    }

    Scenario& scenario_;
    std::map<std::string, std::set<std::string>> seen_;
};

} // namespace

Scenario::Ptr ScenarioReader::read(const pugi::xml_node& root, const std::string& url,
                                   const std::string& resourceRoot)
{
    // A null root has an empty name in pugixml and ends here as well.
    if (std::string_view(root.name()) != "scenario") {
        throw engine::Error("Syntax error");
    }
    auto scenario = std::make_shared<Scenario>(url, resourceRoot);
    const Element e(root);
    scenario->title = e.text("title");
    scenario->comment = e.text("comment");
    scenario->version = e.whole("version", 0);
    // Several "defs" elements are joined in document order, which decides the winner among equal
    // ids, as lookups take the first.
    for (const pugi::xml_node defs : root.children("defs")) {
        for (auto& node : readDeclarations(defs, 0)) {
            scenario->resources.push_back(std::move(node));
        }
    }
    for (const pugi::xml_node scenes : root.children("scenes")) {
        for (const pugi::xml_node scene : scenes.children("scene")) {
            scenario->scenes.push_back(readScene(scene));
        }
    }
    // Needs the declarations and the scenes complete, since it resolves each play step through
    // findEffectById.
    AnimeCollector(*scenario).collect();
    return scenario;
}

Scenario::Ptr ScenarioReader::readBuffer(void* data, std::size_t size, const std::string& url,
                                         const std::string& resourceRoot)
{
    pugi::xml_document document;
    // Parsing in place overwrites data, which must be writable and stay alive until read returns,
    // because the nodes point into it. Trimming removes the white space around each piece of text.
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(
        data, size, pugi::parse_default | pugi::parse_trim_pcdata, pugi::encoding_auto);
    if (!parsed) {
        throw engine::Error(std::string("Malformed XML at byte ") + std::to_string(parsed.offset) + ": " +
                            parsed.description());
    }
    // The model copies its strings out of the document, so it stays valid after the document is
    // destroyed on return.
    return read(document.document_element(), url, resourceRoot);
}

} // namespace vesk::adventure::scenario
