#pragma once
// A display object that holds an ordered list of children (the last is drawn on top), with an
// optional clip rectangle, touch-group behaviour and flattening into a still picture.

#include "engine/display/DisplayObject.hpp"

#include <algorithm>
#include <cstdint>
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
    // Changes each time a child is added, removed or moved, so a caller can tell that the list
    // is still the one it last ordered.
    [[nodiscard]] std::uint64_t childOrderVersion() const { return childOrderVersion_; }
    void setChildIndex(DisplayObject& child, std::size_t index);
    // The same for the child at index `from`.
    void moveChildAt(std::size_t from, std::size_t to);
    void swapChildrenAt(std::size_t a, std::size_t b);
    // Stable sort: children that compare equal keep their order.
    void sortChildren(const Comparator& less) { sortChildrenBy(less); }
    // The same for any callable comparator, called directly.
    template <typename Less>
    void sortChildrenBy(const Less& less);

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
    // After children were added, removed or moved: a new order version, and the stage collects
    // its frame listeners again.
    void childrenChanged();

    std::vector<std::shared_ptr<DisplayObject>> children_;
    std::uint64_t childOrderVersion_ = 0;
    std::optional<Rectangle> clipRect_;
    bool touchGroup_ = false;
    bool flattened_ = false;
    std::shared_ptr<RenderTexture> flatTexture_;
    std::shared_ptr<Image> flatImage_;
};

template <typename Less>
void DisplayObjectContainer::sortChildrenBy(const Less& less)
{
    // Lists are mostly re-sorted after a few of their children moved: a stable insertion pass
    // takes those without the merge sort's buffer, and hands a list far out of order over to it.
    const auto before = [&less](const auto& l, const auto& r) { return less(*l, *r); };
    const std::size_t n = children_.size();
    std::size_t budget = 4 * n;
    bool moved = false;
    for (std::size_t i = 1; i < n; ++i) {
        if (!before(children_[i], children_[i - 1])) {
            continue;
        }
        moved = true;
        std::shared_ptr<DisplayObject> moving = std::move(children_[i]);
        std::size_t j = i;
        for (; j > 0 && budget > 0 && before(moving, children_[j - 1]); --j, --budget) {
            children_[j] = std::move(children_[j - 1]);
        }
        children_[j] = std::move(moving);
        if (budget == 0) {
            // Each step so far kept equal children in order, so the merge sort ends where a
            // stable sort of the original order would.
            std::stable_sort(children_.begin(), children_.end(), before);
            break;
        }
    }
    if (moved) {
        childrenChanged();
    } else {
        ++childOrderVersion_;
    }
}

} // namespace vesk::engine
