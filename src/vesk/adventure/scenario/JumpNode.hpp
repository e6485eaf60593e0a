#pragma once
// Where a scene goes next: a scene of this scenario, or a scene of another scenario file named
// relative to this one's folder. A scene id of "_end" ends the story.

#include <cstdint>
#include <optional>
#include <string>

namespace vesk::adventure::scenario {

class JumpNode {
public:
    static constexpr const char* END = "_end";

    JumpNode(std::optional<std::string> scenarioId, std::string sceneId)
        : scenarioId(std::move(scenarioId)), sceneId(std::move(sceneId))
    {
    }

    // "href" split at its first ":"; an empty part before it names this scenario.
    [[nodiscard]] static JumpNode fromHref(const std::string& href);

    [[nodiscard]] bool hasScenarioId() const { return scenarioId && !scenarioId->empty(); }
    // "JumpNode{scenarioId:a,sceneId:b}", or "JumpNode{sceneId:b}" without a scenario.
    [[nodiscard]] std::string toString() const;

    std::optional<std::string> scenarioId;
    std::string sceneId;
};

// One row of a choice: a jump with its label, and the character whose key unlocks it.
class OptionNode : public JumpNode {
public:
    OptionNode(JumpNode target, std::string text, bool locked, std::int32_t charId)
        : JumpNode(std::move(target)), text(std::move(text)), locked(locked), charId(charId)
    {
    }

    [[nodiscard]] const std::string& label() const { return text; }
    [[nodiscard]] bool isLocked() const { return locked; }
    // "OptionNode{scenarioId:a,sceneId:b,locked:true,charId:2}", without scenarioId when none.
    [[nodiscard]] std::string toString() const;

    std::string text;
    bool locked = false;
    std::int32_t charId = 0;
};

} // namespace vesk::adventure::scenario
