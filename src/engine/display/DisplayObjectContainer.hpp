#pragma once
// A display object that holds an ordered list of children (the last is drawn on top), with an
// optional clip rectangle, touch-group behaviour and flattening into a still picture.

#include "engine/display/DisplayObject.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::engine {

class Image;
class RenderTexture;

class DisplayObjectContainer : public DisplayObject {
public:
    using Comparator = std::function<bool(const DisplayObject&, const DisplayObject&)>;

    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    // Adding a child that has a parent moves it; adding the container itself or an ancestor throws.
    DisplayObject& addChild(std::shared_ptr<DisplayObject> child);
    DisplayObject& addChildAt(std::shared_ptr<DisplayObject> child, std::size_t index);
    // Returns the removed child (null when it was not a child).
    std::shared_ptr<DisplayObject> removeChild(DisplayObject& child, bool dispose = false);
    std::shared_ptr<DisplayObject> removeChildAt(std::size_t index, bool dispose = false);
    void removeChildren(bool dispose = false);

    [[nodiscard]] std::size_t numChildren() const { return children_.size(); }
    [[nodiscard]] const std::shared_ptr<DisplayObject>& childAt(std::size_t index) const;
    [[nodiscard]] std::optional<std::size_t> childIndex(const DisplayObject& child) const;
    [[nodiscard]] std::shared_ptr<DisplayObject> childByName(const std::string& name) const;
    [[nodiscard]] const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    [[nodiscard]] bool contains(const DisplayObject& object) const { return isAncestorOf(object); }
    void setChildIndex(DisplayObject& child, std::size_t index);
    void swapChildrenAt(std::size_t a, std::size_t b);
    // Stable sort: children that compare equal keep their order.
    void sortChildren(const Comparator& less);

    // A touch group answers hit tests for its whole content with itself.
    [[nodiscard]] bool touchGroup() const { return touchGroup_; }
    void setTouchGroup(bool v) { touchGroup_ = v; }

    // Children are drawn and hit only inside this rectangle of the container's own space.
    [[nodiscard]] const std::optional<Rectangle>& clipRect() const { return clipRect_; }
    void setClipRect(std::optional<Rectangle> r) { clipRect_ = r; }

    // Draws the children once into a texture and shows that until unflatten (or a later flatten).
    void flatten();
    void unflatten();
    [[nodiscard]] bool flattened() const { return flattened_; }

    [[nodiscard]] Rectangle localBounds() const override;
    [[nodiscard]] DisplayObject* hitTest(Point local, bool forTouch = false) override;
    void render(Renderer& renderer) override;
    void dispose() override;

protected:
    void broadcast(Event& event) override;

private:
    void renderFlattened(Renderer& renderer);
    void detach(std::size_t index, bool dispose);

    std::vector<std::shared_ptr<DisplayObject>> children_;
    std::optional<Rectangle> clipRect_;
    bool touchGroup_ = false;
    bool flattened_ = false;
    std::shared_ptr<RenderTexture> flatTexture_;
    std::shared_ptr<Image> flatImage_;
};

} // namespace vesk::engine
