/*
 * Keeps an ordered list of shared children and passes drawing, hit tests, bounds, disposal and
 * broadcasts down to them. Adding and removing go through addChildAt and removeChildAt, which keep
 * three things in step: the list, each child's raw parent pointer and the order version. Both run
 * listeners that may change the tree, so positions are looked up again and lists are copied before
 * a walk. Drawing goes back to front and hit testing front to back. A flattened container swaps
 * the walk over its children for one cached image, built at the next render.
 */
#include "engine/display/DisplayObjectContainer.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/RenderTexture.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

DisplayObjectContainer::DisplayObjectContainer() = default;

// Children are shared and may outlive the container, so their raw parent pointers are cleared
// before they dangle.
DisplayObjectContainer::~DisplayObjectContainer()
{
    for (const auto& child : children_) {
        child->setParent(nullptr);
    }
}

DisplayObject& DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child)
{
    // A child already here only moves, so its last valid place is size - 1. With three children,
    // one of them goes to index 2, while a newcomer is inserted at 3.
    const std::size_t end = child && child->parentRaw_ == this ? children_.size() - 1 : children_.size();
    return addChildAt(std::move(child), end);
}

DisplayObject& DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, std::size_t index)
{
    if (!child) {
        throw Error("addChild: child is null");
    }
    if (child->isAncestorOf(*this)) {
        throw Error("addChild: an object cannot be added as a child of itself or of its descendants");
    }
    DisplayObject& ref = *child;
    // A child that is already here is only reordered: no ADDED or REMOVED event is sent, and index
    // must be below the current size.
    if (child->parentRaw_ == this) {
        setChildIndex(ref, index);
        return ref;
    }
    // Checked before the child leaves its old parent, so a bad index throws with the child still
    // in its old place.
    if (index > children_.size()) {
        throw Error("addChildAt: invalid child index");
    }
    if (child->parentRaw_) {
        child->parentRaw_->removeChild(ref);
    }
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    ref.setParent(this);
    childrenChanged();
    // Sent once the list and the parent pointer are both set, so the event can bubble from the
    // child up through this container.
    ref.dispatchEventWith(ADDED, true);
    if (stage()) {
        Event event(ADDED_TO_STAGE);
        ref.broadcast(event);
    }
    return ref;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject& child, bool dispose)
{
    const auto index = childIndex(child);
    if (!index) {
        return nullptr;
    }
    return removeChildAt(*index, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(std::size_t index, bool dispose)
{
    if (index >= children_.size()) {
        throw Error("removeChildAt: invalid child index");
    }
    // This copy keeps the child alive through its listeners and the erase, and is what the caller
    // gets back.
    auto child = children_[index];
    // Both events go out while the child is still attached, so REMOVED can bubble through this
    // container and its parents.
    child->dispatchEventWith(REMOVED, true);
    if (stage()) {
        Event event(REMOVED_FROM_STAGE);
        child->broadcast(event);
    }
    // Listeners may have moved the child meanwhile.
    if (const auto now = childIndex(*child)) {
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(*now));
        child->setParent(nullptr);
        childrenChanged();
    }
    if (dispose) {
        child->dispose();
    }
    return child;
}

void DisplayObjectContainer::removeChildren(bool dispose)
{
    // The size is read afresh each round because listeners of the removal events may change the
    // list; taking the last child shifts no others.
    while (!children_.empty()) {
        removeChildAt(children_.size() - 1, dispose);
    }
}

// The reference points into the list itself, so copy the pointer before adding, removing or
// reordering children.
const std::shared_ptr<DisplayObject>& DisplayObjectContainer::childAt(std::size_t index) const
{
    if (index >= children_.size()) {
        throw Error("childAt: invalid child index");
    }
    return children_[index];
}

std::optional<std::size_t> DisplayObjectContainer::childIndex(const DisplayObject& child) const
{
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == &child) {
            return i;
        }
    }
    return std::nullopt;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::childByName(const std::string& name) const
{
    for (const auto& child : children_) {
        if (child->name() == name) {
            return child;
        }
    }
    return nullptr;
}

void DisplayObjectContainer::setChildIndex(DisplayObject& child, std::size_t index)
{
    const auto old = childIndex(child);
    if (!old) {
        throw Error("setChildIndex: not a child of this container");
    }
    moveChildAt(*old, index);
}

// `to` is the child's index after the move. With A B C D, moving 0 to 2 gives B C A D, and moving
// 3 to 1 gives A D B C.
void DisplayObjectContainer::moveChildAt(std::size_t from, std::size_t to)
{
    if (from >= children_.size() || to >= children_.size()) {
        throw Error("setChildIndex: invalid child index");
    }
    if (from == to) {
        // The version still goes up, but the order is the same, so the stage need not collect its
        // frame listeners again.
        ++childOrderVersion_;
        return;
    }
    // The children between the two places shift by one, by swaps that touch no use count.
    const auto at = [this](std::size_t i) { return children_.begin() + static_cast<std::ptrdiff_t>(i); };
    if (from < to) {
        std::rotate(at(from), at(from + 1), at(to + 1));
    } else {
        std::rotate(at(to), at(from), at(from + 1));
    }
    childrenChanged();
}

void DisplayObjectContainer::swapChildrenAt(std::size_t a, std::size_t b)
{
    if (a >= children_.size() || b >= children_.size()) {
        throw Error("swapChildrenAt: invalid child index");
    }
    std::swap(children_[a], children_[b]);
    childrenChanged();
}

void DisplayObjectContainer::childrenChanged()
{
    ++childOrderVersion_;
    if (Stage* onStage = stage()) {
        onStage->frameListenersChanged();
    }
}

void DisplayObjectContainer::flatten()
{
    flattened_ = true;
    // With the image gone, the next render() builds a new one; the drawing waits until then
    // because it needs a Renderer.
    flatImage_.reset();
    flatTexture_.reset();
}

void DisplayObjectContainer::unflatten()
{
    flattened_ = false;
    flatImage_.reset();
    flatTexture_.reset();
}

Rectangle DisplayObjectContainer::localBounds() const
{
    Rectangle all;
    bool first = true;
    for (const auto& child : children_) {
        const Rectangle r = child->bounds();
        // The first child's rectangle replaces the default one, which would otherwise be merged
        // into the union.
        all = first ? r : all.united(r);
        first = false;
    }
    if (clipRect_) {
        all = all.intersection(*clipRect_);
    }
    return all;
}

DisplayObject* DisplayObjectContainer::hitTest(Point local, bool forTouch)
{
    if (forTouch && (!visible() || !touchable())) {
        return nullptr;
    }
    if (clipRect_ && !clipRect_->contains(local)) {
        return nullptr;
    }
    // The last child is drawn on top, so the search runs backwards and the first hit is the
    // frontmost.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        DisplayObject& child = **it;
        if (forTouch && !child.visible()) {
            continue;
        }
        // The inverse matrix takes the point into the child's own space: for a child merely
        // shifted by (10, 5), the point (12, 9) becomes (2, 4).
        const Point inChild = child.transformationMatrix().inverted().transform(local);
        if (DisplayObject* hit = child.hitTest(inChild, forTouch)) {
            return forTouch && touchGroup_ ? this : hit;
        }
    }
    return nullptr;
}

void DisplayObjectContainer::render(Renderer& renderer)
{
    if (flattened_) {
        renderFlattened(renderer);
        return;
    }
    if (clipRect_) {
        renderer.pushClipRect(*clipRect_);
    }
    renderer.renderChildren(children_);
    if (clipRect_) {
        renderer.popClipRect();
    }
}

void DisplayObjectContainer::renderFlattened(Renderer& renderer)
{
    if (!flatImage_) {
        // The callback below calls render(), which would come straight back here while the flag is
        // set; with it off, the children are drawn the normal way, clip included.
        flattened_ = false;
        const Rectangle area = localBounds();
        if (area.empty()) {
            // Nothing to draw yet: the flag is restored without an image, so the next render tries
            // again.
            flattened_ = true;
            return;
        }
        // Whole-number edges that enclose the area: x from 10.3 to 20.6 gives left 10 and width
        // ceil(10.6) = 11. The matrix shifts the content to the texture's origin, and setPosition
        // puts the image back at the same offset.
        const float left = std::floor(area.x);
        const float top = std::floor(area.y);
        const int w = static_cast<int>(std::ceil(area.right() - left));
        const int h = static_cast<int>(std::ceil(area.bottom() - top));
        flatTexture_ = RenderTexture::create(renderer, w, h);
        flatTexture_->drawWith(renderer, Matrix::translation(-left, -top),
                               [this](Renderer& r) { render(r); });
        // Dropping the image is enough to have both rebuilt, since the next render tests only
        // flatImage_ and then replaces the texture too.
        flatTexture_->setRestoreCallback([this] { flatImage_.reset(); });
        flatImage_ = std::make_shared<Image>(flatTexture_);
        flatImage_->setPosition(left, top);
        flattened_ = true;
    }
    renderer.renderObject(*flatImage_);
}

void DisplayObjectContainer::dispose()
{
    // A child's disposal may take others off this container, as a dialog closes its pop-up: the
    // children it still holds are disposed from a copy of the list.
    const auto snapshot = children_;
    for (const auto& child : snapshot) {
        // Skips a child that an earlier child's disposal has detached or moved to another parent.
        if (child->parentRaw() == this) {
            child->dispose();
        }
    }
    flatImage_.reset();
    flatTexture_.reset();
    DisplayObject::dispose();
}

void DisplayObjectContainer::broadcast(Event& event)
{
    DisplayObject::broadcast(event);
    // Listeners may add or remove children, which would invalidate iterators into children_; the
    // copy also keeps each child alive until its turn has passed.
    const auto snapshot = children_;
    for (const auto& child : snapshot) {
        child->broadcast(event);
    }
}

} // namespace vesk::engine
