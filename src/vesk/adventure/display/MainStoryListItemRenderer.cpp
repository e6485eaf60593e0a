/*
 * Builds the pictures of a chapter row from its StorySelectorItem and the textures of the story
 * screen found above the list.
 */
#include "vesk/adventure/display/MainStoryListItemRenderer.hpp"

#include "vesk/adventure/Story.hpp"
#include "vesk/model/data/StorySelectorItem.hpp"

namespace vesk::adventure {

MainStoryListItemRenderer::MainStoryListItemRenderer() : ListItemRendererBase(WIDTH, HEIGHT) {}

void MainStoryListItemRenderer::loadTexture()
{
    // The cast needs exactly the shared_ptr type that MainStoryList::fill() stores; the pointer
    // held inside is tested separately below.
    const auto* item =
        data() != nullptr ? std::any_cast<std::shared_ptr<vesk::model::StorySelectorItem>>(data()) : nullptr;
    const Story* story = findParentStoryObject(*this);
    if (item == nullptr || !*item || story == nullptr) {
        return;
    }
    if (auto texture = story->getTexture((*item)->listItemTexture)) {
        image = std::make_shared<engine::Image>(std::move(texture));
        image->setX(PICTURE_X);
        addChild(image);
    }
    // Independent of the picture: a new chapter whose picture has no texture can still get its
    // mark.
    if ((*item)->isNew) {
        if (auto texture = story->getTexture(Story::NEW_TEXTURE)) {
            newIcon = std::make_shared<engine::Image>(std::move(texture));
            newIcon->setPosition(NEW_X, NEW_Y);
            addChild(newIcon);
        }
    }
}

} // namespace vesk::adventure
