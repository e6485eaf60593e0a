/*
 * Makes scenario list entries from the server's selector records. Title and new mark are private
 * and read through the ICommonSelectListItem methods, while id, costs and keys are open fields.
 */
#include "vesk/model/data/ScenarioSelectorItem.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

// Members are set in the order the class declares them, so title_ comes late although title is the
// second parameter.
ScenarioSelectorItem::ScenarioSelectorItem(std::string id, std::string title, std::int32_t stamina,
                                           std::int32_t keyItemId, std::int32_t numKeys,
                                           std::string keyItemName, bool isNew)
    : id(std::move(id)), stamina(stamina), keyItemId(keyItemId), numKeys(numKeys),
      keyItemName(std::move(keyItemName)), title_(std::move(title)), isNew_(isNew)
{
}

std::shared_ptr<ScenarioSelectorItem>
ScenarioSelectorItem::fromCmddStoryScenarioSelector(const data::CmddStoryScenarioSelector& c)
{
    return std::make_shared<ScenarioSelectorItem>(c.id.value_or(""), c.title.value_or(""), c.stamina,
                                                  c.keyItemId, c.numKeys, c.keyItemName.value_or(""),
                                                  c.isNew);
}

} // namespace vesk::model
