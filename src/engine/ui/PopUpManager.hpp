#pragma once
// Shows pop-ups above everything else in a root container: optionally modal (the theme's overlay,
// stretched over the root, is laid under the pop-up and takes every touch below it) and centred.
// Pop-ups stack in the order they were added and can be removed in any order.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace vesk::engine {

class PopUpManager {
public:
    using OverlayFactory = std::function<std::shared_ptr<DisplayObject>()>;

    // Pop-ups go on top of `root`, sized to `width` x `height` (the stage).
    PopUpManager(std::shared_ptr<DisplayObjectContainer> root, float width, float height);
    PopUpManager(const PopUpManager&) = delete;
    PopUpManager& operator=(const PopUpManager&) = delete;
    ~PopUpManager();

    // The kit's pop-up manager, once the application has installed one.
    [[nodiscard]] static PopUpManager* current();
    static void install(std::shared_ptr<PopUpManager> manager);

    // No factory: the theme's overlay.
    void addPopUp(std::shared_ptr<DisplayObject> popUp, bool isModal = true, bool isCentered = true,
                  OverlayFactory overlayFactory = {});
    // Removes the pop-up and its overlay; a pop-up removed from its parent some other way loses
    // its overlay too.
    void removePopUp(DisplayObject& popUp, bool dispose = false);
    void removeAllPopUps(bool dispose = false);
    void centerPopUp(DisplayObject& popUp) const;

    [[nodiscard]] bool isPopUp(const DisplayObject& popUp) const;
    [[nodiscard]] bool isTopLevelPopUp(const DisplayObject& popUp) const;
    [[nodiscard]] std::size_t popUpCount() const { return entries_.size(); }
    [[nodiscard]] const std::shared_ptr<DisplayObjectContainer>& root() const { return root_; }

private:
    struct Entry {
        std::shared_ptr<DisplayObject> popUp;
        std::shared_ptr<DisplayObject> overlay;
        ListenerHandle removed;
    };
    void forget(const DisplayObject& popUp, bool dispose, bool detach);

    std::shared_ptr<DisplayObjectContainer> root_;
    float width_;
    float height_;
    std::vector<Entry> entries_;
};

} // namespace vesk::engine
