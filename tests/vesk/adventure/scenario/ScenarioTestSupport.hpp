/*
 * Test helpers that turn scenario XML, from a fixture file or an inline string, into a Scenario
 * through ScenarioReader, and flatten the finished model into indented text for comparison. Tests
 * can build a small document around a few steps, read it, and look at either the model or the
 * message of the error. The dump walks resources, then scenes, then the used animations, and
 * appends to one stream, so the order of the model's containers is part of the result. The
 * functions and constants are inline because several test sources may include the header.
 */
#pragma once
// Reading scenario text in tests, and a text dump of a whole model for golden comparisons.

#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/adventure/scenario/ScenarioReader.hpp"
#include "vesk/model/data/CharClothes.hpp"
#include "vesk/model/data/ClothesItem.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace vesk::adventure::scenario::testsupport {

// Handed to the reader as the root. kUrl lies below it, so the two have to change together.
inline const std::string kRoot = "/res";
inline const std::string kUrl = "/res/adv/scenario/story/test.xml";

inline std::string fixturePath(const std::string& name)
{
    // VESK_FIXTURES must be defined as a string when the tests are built; without it the header
    // does not compile.
    return std::string(VESK_FIXTURES) + "/adventure/" + name;
}

inline std::string readFixture(const std::string& name)
{
    // Binary mode keeps line ends and byte counts as they are on disk.
    std::ifstream in(fixturePath(name), std::ios::binary);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A file that
    // cannot be opened marks the test failed, and the caller still gets an empty string.
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Taking the text by value gives readBuffer a writable buffer of its own and leaves the caller's
// string alone. That buffer dies on return, so the scenario must not point into it.
inline Scenario::Ptr read(std::string xml, const std::string& url = kUrl)
{
    return ScenarioReader::readBuffer(xml.data(), xml.size(), url, kRoot);
}

// The message of the error that reading gives, or "" when it reads.
inline std::string readingError(const std::string& xml)
{
    try {
        (void)read(xml);
    } catch (const std::exception& e) {
        // Exceptions outside std::exception are not caught here and reach the test itself.
        return e.what();
    }
    return {};
}

// One paragraph's scene XML inside a minimal scenario.
inline std::string inParagraph(const std::string& steps, const std::string& defs = {})
{
    // Both arguments go in unescaped, so they must be well-formed XML fragments. The scene id is
    // fixed as s, which a test can look up.
    return "<scenario><defs>" + defs + "</defs><scenes><scene id='s'><p>" + steps +
           "</p></scene></scenes></scenario>";
}

// Writes a model as one line per entry, two spaces per level. Labels, spacing and order are all
// part of the compared text, so a change in any writer changes the expected dumps too. Each call
// of the public function uses a fresh instance, so dumps do not run together.
class ModelDump {
public:
    [[nodiscard]] static std::string of(const Scenario& s)
    {
        ModelDump d;
        d.line(0, s.toString() + " comment=" + quoted(s.comment) + " baseDir=" + s.baseDir);
        for (const auto& node : s.resources) {
            d.resource(1, *node, s);
        }
        for (const auto& scene : s.scenes) {
            d.scene(scene);
        }
        for (const auto& [key, animes] : s.usedAnimesByCastId) {
            d.line(1, "animes " + key + " " + list(animes));
        }
        return d.out_.str();
    }

private:
    static std::string quoted(const std::string& text)
    {
        std::string out = "\"";
        for (const char c : text) {
            // Line feeds become a backslash and an n, so one entry stays on one line. Quotes and
            // backslashes pass unchanged.
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return out + "\"";
    }
    static std::string list(const std::vector<std::string>& items)
    {
        std::string out = "[";
        for (const auto& item : items) {
            // The opening bracket is one character, so a longer string means an item already
            // stands there: a and b give [a, then [a,b].
            out += (out.size() > 1 ? "," : "") + item;
        }
        return out + "]";
    }
    static std::string number(double value)
    {
        // Streams spell not-a-number differently between platforms, so it gets a fixed word.
        if (std::isnan(value)) {
            return "nan";
        }
        std::ostringstream s;
        // The default stream format keeps six significant digits: 0.1234567 prints as 0.123457 and
        // 2.0 as 2.
        s << value;
        return s.str();
    }
    static std::string flag(bool value) { return value ? "true" : "false"; }

    void line(int depth, const std::string& text) { out_ << std::string(depth * 2, ' ') << text << "\n"; }

    void resource(int depth, const ResourceNode& node, const Scenario& s)
    {
        // Indexed by the numeric value of the kind, so the names must follow the enum's order and
        // cover its whole range.
        static const char* const kinds[] = {"animation", "cast", "sound", "background", "effect", "avatar"};
        std::string text = std::string(kinds[static_cast<int>(node.kind())]) + " " + node.id;
        if (!node.src.empty()) {
            text += " src=" + node.src + " -> " + s.resolvePath(node.src).value_or("(refused)");
        }
        if (node.kind() == ResourceNode::Kind::Avatar) {
            const auto& avatar = static_cast<const AvatarNode&>(node);
            text += " charId=" + std::to_string(avatar.charId);
            const auto clothes = avatar.toCharClothes();
            for (std::uint32_t slot = 0; slot < model::CharClothes::LIST_LENGTH; ++slot) {
                const auto item = clothes->getItem(slot);
                // An empty slot prints a dash, so each slot number appears even when nothing is
                // worn there.
                text += " " + std::to_string(slot) + ":" + (item ? item->name + "@" + item->path : "-");
            }
        }
        line(depth, text);
        if (node.kind() == ResourceNode::Kind::Effect) {
            const auto& effect = static_cast<const EffectNode&>(node);
            for (const auto& child : effect.children) {
                // Children go one level deeper and may themselves be effects, which recurse again.
                resource(depth + 1, *child, s);
            }
            const auto animation = effect.getAnimationNode();
            const auto sound = effect.getSoundNode();
            // The chosen animation and sound are written after the children, with a dash for one
            // that is null.
            line(depth + 1,
                 "plays " + (animation ? animation->id : "-") + " with " + (sound ? sound->id : "-"));
        }
    }

    void anime(const char* name, const BaseAnimeNode& n)
    {
        line(3, std::string(name) + " ref=" + n.ref + " anime=" + n.anime + " labels=" + list(n.labels) +
                    " loop=" + flag(n.loop) + " x=" + std::to_string(n.x) + " y=" + std::to_string(n.y) +
                    " filter=" + n.filter);
    }

    void step(const SceneItemNode& item)
    {
        // The visitor compares exact types, so the order of the branches does not matter. A type
        // without a branch writes no line, so a new step type needs one here to show up in dumps.
        std::visit(
            [this](const auto& n) {
                using T = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<T, EnterNode>) {
                    anime("enter", n);
                } else if constexpr (std::is_same_v<T, PlayNode>) {
                    anime("play", n);
                } else if constexpr (std::is_same_v<T, CueNode>) {
                    anime("cue", n);
                } else if constexpr (std::is_same_v<T, EnterAvatarNode>) {
                    anime("enterAvatar", n);
                } else if constexpr (std::is_same_v<T, CueAvatarNode>) {
                    line(3, "cueAvatar ref=" + n.ref + " label=" + n.label + " loop=" + flag(n.loop) +
                                " x=" + std::to_string(n.x) + " y=" + std::to_string(n.y) +
                                " duration=" + number(n.duration) + " filter=" + n.filter);
                } else if constexpr (std::is_same_v<T, ExitNode>) {
                    line(3, "exit ref=" + n.ref);
                } else if constexpr (std::is_same_v<T, ExitAvatarNode>) {
                    line(3, "exitAvatar ref=" + n.ref);
                } else if constexpr (std::is_same_v<T, SENode>) {
                    line(3, "se ref=" + n.ref);
                } else if constexpr (std::is_same_v<T, VoiceNode>) {
                    line(3, "voice ref=" + n.ref);
                } else if constexpr (std::is_same_v<T, TransitionNode>) {
                    line(3, "transition type=" + n.typeName + " length=" + number(n.length));
                }
            },
            item);
    }

    void scene(const SceneNode& scene)
    {
        line(1, "scene " + scene.id + " hasSelectOptions=" + flag(scene.hasSelectOptions()));
        for (const PNode& p : scene.pList) {
            // Value and flag are printed apart, so an empty bgm with the flag set differs from an
            // empty one without it.
            line(2, "p bgm=" + quoted(p.bgm) + "/" + flag(p.hasBgmAttr) +
                        " bgmEffect=" + quoted(p.bgmEffect) + " background=" + quoted(p.background) + "/" +
                        flag(p.hasBackgroundAttr));
            for (const auto& item : p.children) {
                step(item);
            }
            if (p.hasTextNode()) {
                line(3, "text speaker=" + quoted(p.text->speaker) +
                            " hasSpeaker=" + flag(p.text->hasSpeaker()) + " " + quoted(p.text->text));
            }
        }
        if (scene.select) {
            line(2, "select isLocked=" + flag(scene.select->isLocked()));
            for (const auto& option : scene.select->options) {
                line(3, option.toString() + " label=" + quoted(option.label()) +
                            " hasScenarioId=" + flag(option.hasScenarioId()));
            }
        }
        if (scene.jump) {
            line(2, scene.jump->toString() + " hasScenarioId=" + flag(scene.jump->hasScenarioId()));
        }
    }

    std::ostringstream out_;
};

} // namespace vesk::adventure::scenario::testsupport
