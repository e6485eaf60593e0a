/*
 * Keeps an object's placement both as properties and as a matrix, and brings either up to date
 * only when it is needed. Conversions between spaces, and bounds in them, multiply matrices up the
 * raw parent chain, which the root, stage and ancestor lookups walk too. Filter changes and
 * disposal also refresh the plain mesh flag and drop the cached filter pass.
 */
#include "engine/display/DisplayObject.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/FragmentFilter.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/gl/FilterCache.hpp"

#include <cmath>

namespace vesk::engine {

DisplayObject::DisplayObject() = default;
DisplayObject::DisplayObject(const Quad* self) : quad_(self)
{
    notePlainMesh();
}
// Defined here because deleting filterCache_ needs the full FilterCache type, which the header
// only declares.
DisplayObject::~DisplayObject() = default;

void DisplayObject::setFilter(std::shared_ptr<FragmentFilter> filter)
{
    if (filter != filter_) {
        filter_ = std::move(filter);
        // Must follow the assignment, since the flag is worked out from filter_.
        notePlainMesh();
        filterCache_.reset();
    }
}

void DisplayObject::setPivotX(float v)
{
    // Derives properties still pending from a directly set matrix before one is written. Otherwise
    // the later derivation would overwrite the new value, here with a pivot of 0. The other
    // setters rely on the same order.
    syncProperties();
    pivotX_ = v;
    markTransformDirty();
}
void DisplayObject::setPivotY(float v)
{
    syncProperties();
    pivotY_ = v;
    markTransformDirty();
}
void DisplayObject::setPivot(float x, float y)
{
    syncProperties();
    pivotX_ = x;
    pivotY_ = y;
    markTransformDirty();
}
void DisplayObject::setScaleX(float v)
{
    syncProperties();
    scaleX_ = v;
    markTransformDirty();
}
void DisplayObject::setScaleY(float v)
{
    syncProperties();
    scaleY_ = v;
    markTransformDirty();
}
void DisplayObject::setScale(float v)
{
    syncProperties();
    scaleX_ = scaleY_ = v;
    markTransformDirty();
}
void DisplayObject::setSkewX(float v)
{
    syncProperties();
    skewX_ = v;
    markTransformDirty();
}
void DisplayObject::setSkewY(float v)
{
    syncProperties();
    skewY_ = v;
    markTransformDirty();
}
void DisplayObject::setRotation(float radians)
{
    syncProperties();
    rotation_ = radians;
    markTransformDirty();
}

void DisplayObject::decomposeMatrix() const
{
    propertiesDirty_ = false;
    const Matrix& m = matrix_;
    x_ = m.tx;
    y_ = m.ty;
    pivotX_ = pivotY_ = 0;
    scaleX_ = std::sqrt(m.a * m.a + m.b * m.b);
    scaleY_ = std::sqrt(m.c * m.c + m.d * m.d);
    // A negative determinant means the matrix mirrors, and the flip is put on scaleY. With a = -1,
    // d = 1 and b = c = 0, the result is scaleX 1, scaleY -1 and a rotation of pi.
    if (m.a * m.d - m.b * m.c < 0) {
        scaleY_ = -scaleY_;
    }
    skewY_ = std::atan2(m.b, m.a);
    // The sign factor takes the flip out again, as updateMatrix multiplies both of these terms by
    // scaleY.
    skewX_ = std::atan2(-m.c * (scaleY_ < 0 ? -1.0f : 1.0f), m.d * (scaleY_ < 0 ? -1.0f : 1.0f));
    // Equal skews are a plain rotation; storing them as one lets updateMatrix use its cached sine
    // and cosine.
    if (std::abs(skewX_ - skewY_) < 1e-5f) {
        rotation_ = skewY_;
        skewX_ = skewY_ = 0;
    } else {
        rotation_ = 0;
    }
}

Matrix DisplayObject::transformationMatrixTo(const DisplayObject* target) const
{
    Matrix toRoot;
    for (const DisplayObject* node = this; node && node != target; node = node->parentRaw_) {
        // The parent's matrix goes on the left, so a point passes through the innermost transform
        // first.
        toRoot = node->transformationMatrix() * toRoot;
        if (!node->parentRaw_ && target) {
            // Target is not an ancestor: go through the common root.
            return target->transformationMatrixTo(nullptr).inverted() * toRoot;
        }
    }
    return toRoot;
}

Point DisplayObject::localToGlobal(Point p) const
{
    return transformationMatrixTo(nullptr).transform(p);
}

Point DisplayObject::globalToLocal(Point p) const
{
    return transformationMatrixTo(nullptr).inverted().transform(p);
}

Rectangle DisplayObject::boundsIn(const DisplayObject* targetSpace) const
{
    if (targetSpace == this) {
        return localBounds();
    }
    return transformationMatrixTo(targetSpace).transform(localBounds());
}

Rectangle DisplayObject::bounds() const
{
    return transformationMatrix().transform(localBounds());
}

DisplayObject* DisplayObject::hitTest(Point local, bool forTouch)
{
    if (forTouch && (!visible_ || !touchable_)) {
        return nullptr;
    }
    return hitsContent(local) ? this : nullptr;
}

const DisplayObject* DisplayObject::root() const
{
    const DisplayObject* node = this;
    while (node->parentRaw_) {
        node = node->parentRaw_;
    }
    return node;
}

Stage* DisplayObject::stage() const
{
    // Null when the topmost object is not a Stage, which is how an object off the stage shows.
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(root()));
}

bool DisplayObject::isAncestorOf(const DisplayObject& other) const
{
    // Starts at `other` itself, so an object counts as its own ancestor.
    for (const DisplayObject* node = &other; node; node = node->parentRaw_) {
        if (node == this) {
            return true;
        }
    }
    return false;
}

void DisplayObject::removeFromParent(bool dispose)
{
    if (parentRaw_) {
        parentRaw_->removeChild(*this, dispose);
    } else if (dispose) {
        this->dispose();
    }
}

void DisplayObject::dispose()
{
    disposed_ = true;
    filter_.reset();
    // Runs after disposed_ is set, so the flag turns false and the object is no longer marked for
    // direct batching.
    notePlainMesh();
    filterCache_.reset();
    removeEventListeners();
}

EventDispatcher* DisplayObject::bubbleParent() const
{
    return parentRaw_;
}

void DisplayObject::listenerAdded(const std::string& type)
{
    if (type == ENTER_FRAME) {
        if (Stage* onStage = stage()) {
            onStage->frameListenersChanged();
        }
    }
}

void DisplayObject::broadcast(Event& event)
{
    dispatchEvent(event);
}

void DisplayObject::setParent(DisplayObjectContainer* parent)
{
    parentRaw_ = parent;
    if (parent) {
        // The cast is needed because weak_from_this is typed to DisplayObject. A parent not owned
        // by a shared_ptr leaves parent_ empty while parentRaw_ still points to it.
        parent_ = std::static_pointer_cast<DisplayObjectContainer>(parent->weak_from_this().lock());
    } else {
        parent_.reset();
    }
}

} // namespace vesk::engine
