/*
 * Shows pop-ups as children of one root, each with an optional modal overlay beneath it. entries_
 * keeps them in the order they were added, which decides which one counts as top level. Removal
 * through the manager and a pop-up leaving its parent by itself both end in forget, which drops
 * the entry and its overlay.
 */
#include "engine/ui/PopUpManager.hpp"

#include "engine/ui/Component.hpp"
#include "engine/ui/Theme.hpp"
#include "engine/ui/detail/Skin.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

namespace {

std::shared_ptr<PopUpManager>& installed()
{
    static std::shared_ptr<PopUpManager> manager;
    return manager;
}

} // namespace

PopUpManager::PopUpManager(std::shared_ptr<DisplayObjectContainer> root, float width, float height)
    : root_(std::move(root)), width_(width), height_(height)
{
}

PopUpManager::~PopUpManager()
{
    // The listeners capture this, and pop-ups may outlive the manager, so they are detached here.
    // The pop-ups themselves stay where they are.
    for (Entry& entry : entries_) {
        entry.removed.reset();
    }
}

// Null until a manager is installed.
PopUpManager* PopUpManager::current()
{
    return installed().get();
}

void PopUpManager::install(std::shared_ptr<PopUpManager> manager)
{
    installed() = std::move(manager);
}

void PopUpManager::addPopUp(std::shared_ptr<DisplayObject> popUp, bool isModal, bool isCentered,
                            OverlayFactory overlayFactory)
{
    if (!popUp || isPopUp(*popUp)) {
        return;
    }
    Entry entry;
    entry.popUp = popUp;
    if (isModal) {
        entry.overlay = overlayFactory ? overlayFactory() : Theme::look().modalOverlayFactory();
        if (entry.overlay) {
            entry.overlay->setPosition(0, 0);
            detail::resizeSkin(*entry.overlay, width_, height_);
            entry.overlay->setTouchable(true);
            // Added before the pop-up so that it lies beneath it and above what the root already
            // holds.
            root_->addChild(entry.overlay);
        }
    }
    root_->addChild(popUp);
    if (isCentered) {
        centerPopUp(*popUp);
    }
    DisplayObject* raw = popUp.get();
    entry.removed = popUp->addEventListener(DisplayObject::REMOVED, [this, raw](Event& event) {
        // Ignores removals whose target is something inside the pop-up.
        if (event.target() == raw) {
            forget(*raw, false, false); // already leaving its parent
        }
    });
    entries_.push_back(std::move(entry));
}

void PopUpManager::forget(const DisplayObject& popUp, bool dispose, bool detach)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.popUp.get() == &popUp; });
    if (found == entries_.end()) {
        return;
    }
    // The moved entry keeps the pop-up alive to the end of the call. Dropping the entry and its
    // listener first means the removal below can't lead back here for the same pop-up.
    Entry entry = std::move(*found);
    entries_.erase(found);
    entry.removed.reset();
    if (entry.overlay) {
        entry.overlay->removeFromParent(true);
    }
    if (detach && entry.popUp->parentRaw() != nullptr) {
        entry.popUp->removeFromParent(dispose);
    } else if (dispose && !entry.popUp->disposed()) {
        entry.popUp->dispose();
    }
}

void PopUpManager::removePopUp(DisplayObject& popUp, bool dispose)
{
    forget(popUp, dispose, true);
}

void PopUpManager::removeAllPopUps(bool dispose)
{
    while (!entries_.empty()) {
        forget(*entries_.back().popUp, dispose, true);
    }
}

void PopUpManager::centerPopUp(DisplayObject& popUp) const
{
    // A component may not have its final size yet, and centring relies on its bounds.
    if (auto* component = dynamic_cast<Component*>(&popUp)) {
        component->validate();
    }
    const Rectangle b = popUp.bounds();
    // Working from the bounds allows for any origin: in a width of 800, a pop-up 300 wide at x 0
    // moves to 250, or to 400 if its bounds start at -150.
    popUp.setX(popUp.x() + std::round((width_ - b.width) / 2 - b.x));
    popUp.setY(popUp.y() + std::round((height_ - b.height) / 2 - b.y));
}

bool PopUpManager::isPopUp(const DisplayObject& popUp) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.popUp.get() == &popUp; });
}

bool PopUpManager::isTopLevelPopUp(const DisplayObject& popUp) const
{
    // Searches from the newest entry and stops at the first overlay, so nothing below a modal
    // pop-up counts. If the second of three has the overlay, the second and third are top level
    // and the first is not.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->overlay || it->popUp.get() == &popUp) {
            return it->popUp.get() == &popUp;
        }
    }
    return false;
}

} // namespace vesk::engine
