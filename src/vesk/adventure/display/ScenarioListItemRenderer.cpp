/*
 * Gives a list row its scenario and its textures. The textures come from the Story looked up
 * through the row's parents at each call, so they can be had only while the row hangs below one.
 */
#include "vesk/adventure/display/ScenarioListItemRenderer.hpp"

#include "vesk/adventure/Story.hpp"
#include "vesk/adventure/display/ListItemRendererBase.hpp"
#include "vesk/model/data/ScenarioSelectorItem.hpp"

#include "engine/app/Error.hpp"

namespace vesk::adventure {

const vesk::model::ICommonSelectListItem& ScenarioListItemRenderer::getDataItem() const
{
    // The pointer form of any_cast yields null for another stored type, so absent data, foreign
    // data and a null scenario all end in the same error.
    const auto* item = data() != nullptr
                           ? std::any_cast<std::shared_ptr<vesk::model::ScenarioSelectorItem>>(data())
                           : nullptr;
    if (item == nullptr || !*item) {
        throw engine::Error("A scenario row without its scenario");
    }
    return **item;
}

std::shared_ptr<engine::Texture> ScenarioListItemRenderer::getBGTexture() const
{
    return story().getTexture(cellName_);
}

std::shared_ptr<engine::Texture> ScenarioListItemRenderer::getNewFlagTexture() const
{
    return story().getTexture(Story::NEW_TEXTURE);
}

const Story& ScenarioListItemRenderer::story() const
{
    const Story* found = ListItemRendererBase::findParentStoryObject(*this);
    if (found == nullptr) {
        throw engine::Error("Story object not found");
    }
    return *found;
}

} // namespace vesk::adventure
