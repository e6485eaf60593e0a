/*
 * Splits a link into its scenario and scene ids, and writes jumps and options out as text.
 */
#include "vesk/adventure/scenario/JumpNode.hpp"

namespace vesk::adventure::scenario {

JumpNode JumpNode::fromHref(const std::string& href)
{
    const auto colon = href.find(':');
    if (colon == std::string::npos) {
        return {std::nullopt, href};
    }
    std::optional<std::string> scenario;
    if (colon > 0) {
        // "ch2:s1" gives scenario "ch2" and scene "s1", while ":s1" leaves the scenario unset.
        // Later colons stay in the scene id: "a:b:c" gives scene "b:c".
        scenario = href.substr(0, colon);
    }
    return {std::move(scenario), href.substr(colon + 1)};
}

std::string JumpNode::toString() const
{
    if (hasScenarioId()) {
        return "JumpNode{scenarioId:" + *scenarioId + ",sceneId:" + sceneId + "}";
    }
    return "JumpNode{sceneId:" + sceneId + "}";
}

std::string OptionNode::toString() const
{
    const std::string tail = "sceneId:" + sceneId + ",locked:" + (locked ? "true" : "false") +
                             ",charId:" + std::to_string(charId) + "}";
    if (hasScenarioId()) {
        return "OptionNode{scenarioId:" + *scenarioId + "," + tail;
    }
    return "OptionNode{" + tail;
}

} // namespace vesk::adventure::scenario
