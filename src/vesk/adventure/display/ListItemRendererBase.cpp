/*
 * Draws a row in two steps, pictures then text, and finds the screen that supplies its textures by
 * walking up from the owning list. Both searches return null while the row has no list or the list
 * has no parent, so subclasses must check the result.
 */
#include "vesk/adventure/display/ListItemRendererBase.hpp"

#include "vesk/adventure/Adventure.hpp"
#include "vesk/adventure/Story.hpp"
#include "vesk/adventure/display/LockedChoiceDialog.hpp"

#include "engine/app/Error.hpp"
#include "engine/ui/List.hpp"

namespace vesk::adventure {

ListItemRendererBase::ListItemRendererBase(int itemWidth, int itemHeight)
    : common::ImageItemRenderer(itemWidth, itemHeight)
{
}

Story* ListItemRendererBase::findParentStoryObject(const engine::ListItemRenderer& row)
{
    const engine::List* list = row.owner();
    if (list == nullptr) {
        return nullptr;
    }
    const auto parent = list->parent();
    if (!parent) {
        return nullptr;
    }
    if (auto* story = dynamic_cast<Story*>(parent.get())) {
        return story;
    }
    // The search stops here, one level above the list's parent; dynamic_cast of a null pointer
    // gives null.
    return dynamic_cast<Story*>(parent->parent().get());
}

Adventure* ListItemRendererBase::getAdventure() const
{
    const engine::List* list = owner();
    if (list == nullptr) {
        return nullptr;
    }
    for (auto parent = list->parent(); parent; parent = parent->parent()) {
        // A dialog ends the walk even when its adv is null, as it is after dispose().
        if (const auto* dialog = dynamic_cast<const display::LockedChoiceDialog*>(parent.get())) {
            return dialog->adv;
        }
        if (auto* adv = dynamic_cast<Adventure*>(parent.get())) {
            return adv;
        }
    }
    return nullptr;
}

void ListItemRendererBase::drawNewData()
{
    loadTexture();
    drawText();
}

void ListItemRendererBase::loadTexture()
{
    throw engine::Error("Abstract method: ListItemRendererBase.loadTexture");
}

void ListItemRendererBase::disposeImages()
{
    common::ImageItemRenderer::disposeImages();
    // Pointers to the members, so that reset() empties the fields themselves and not copies.
    for (auto* picture : {&image, &newIcon}) {
        if (*picture) {
            (*picture)->removeFromParent(true);
            picture->reset();
        }
    }
}

} // namespace vesk::adventure
