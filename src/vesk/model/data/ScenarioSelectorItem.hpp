#pragma once
// An entry of a scenario list: the scenario id sent to start the story, its costs and keys.

#include "vesk/model/data/ICommonSelectListItem.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace vesk::data {
class CmddStoryScenarioSelector;
} // namespace vesk::data

namespace vesk::model {

class ScenarioSelectorItem final : public ICommonSelectListItem {
public:
    ScenarioSelectorItem(std::string id, std::string title, std::int32_t stamina, std::int32_t keyItemId,
                         std::int32_t numKeys, std::string keyItemName, bool isNew);

    [[nodiscard]] static std::shared_ptr<ScenarioSelectorItem>
    fromCmddStoryScenarioSelector(const data::CmddStoryScenarioSelector& c);

    [[nodiscard]] bool isNew() const override { return isNew_; }
    [[nodiscard]] const std::string& title() const override { return title_; }

    // Scenario id.
    std::string id;
    // Stamina that reading costs.
    std::int32_t stamina;
    std::int32_t keyItemId;
    // Keys needed; 0 for none.
    std::int32_t numKeys;
    std::string keyItemName;

private:
    std::string title_;
    bool isNew_;
};

} // namespace vesk::model
