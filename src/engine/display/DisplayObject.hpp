#pragma once
// Base of everything on the display list: a transform (position, scale, skew, rotation, pivot),
// alpha, visibility, touchability, blend mode and filter. Held by std::shared_ptr; the parent is
// known weakly, and events bubble to it.

#include "engine/display/BlendMode.hpp"
#include "engine/display/EventDispatcher.hpp"
#include "engine/display/Matrix.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace vesk::engine {

class DisplayObjectContainer;
class FragmentFilter;
class Quad;
class Renderer;
class Stage;
namespace detail {
struct FilterCache;
}

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    // Event types dispatched by the display list.
    static constexpr const char* ADDED = "added";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";

    DisplayObject();
    ~DisplayObject() override;

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    [[nodiscard]] float x() const { return properties().x_; }
    [[nodiscard]] float y() const { return properties().y_; }
    [[nodiscard]] float pivotX() const { return properties().pivotX_; }
    [[nodiscard]] float pivotY() const { return properties().pivotY_; }
    [[nodiscard]] float scaleX() const { return properties().scaleX_; }
    [[nodiscard]] float scaleY() const { return properties().scaleY_; }
    [[nodiscard]] float skewX() const { return properties().skewX_; }
    [[nodiscard]] float skewY() const { return properties().skewY_; }
    // Radians, clockwise on screen (y points down).
    [[nodiscard]] float rotation() const { return properties().rotation_; }
    // Inline: moving objects is the commonest change of a frame.
    void setX(float v)
    {
        syncProperties();
        x_ = v;
        moveMatrix();
    }
    void setY(float v)
    {
        syncProperties();
        y_ = v;
        moveMatrix();
    }
    void setPosition(float x, float y)
    {
        syncProperties();
        x_ = x;
        y_ = y;
        moveMatrix();
    }
    void setPivotX(float v);
    void setPivotY(float v);
    void setPivot(float x, float y);
    void setScaleX(float v);
    void setScaleY(float v);
    void setScale(float v);
    void setSkewX(float v);
    void setSkewY(float v);
    void setRotation(float radians);

    // The transform into the parent's space. Setting it keeps the exact matrix; the properties
    // are derived from it when next read or set (pivot becomes 0).
    [[nodiscard]] const Matrix& transformationMatrix() const
    {
        if (matrixDirty_) {
            updateMatrix();
        }
        return matrix_;
    }
    void setTransformationMatrix(const Matrix& m)
    {
        matrix_ = m;
        matrixDirty_ = false;
        matrixFromProperties_ = false;
        propertiesDirty_ = true;
    }
    // The transform from this object's space into the space of `target` (null: the root's space).
    [[nodiscard]] Matrix transformationMatrixTo(const DisplayObject* target) const;
    [[nodiscard]] Point localToGlobal(Point p) const;
    [[nodiscard]] Point globalToLocal(Point p) const;

    [[nodiscard]] float alpha() const { return alpha_; }
    void setAlpha(float v) { alpha_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    [[nodiscard]] bool visible() const { return visible_; }
    void setVisible(bool v)
    {
        visible_ = v;
        notePlainMesh();
    }
    [[nodiscard]] bool touchable() const { return touchable_; }
    void setTouchable(bool v) { touchable_ = v; }
    [[nodiscard]] BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode m)
    {
        blendMode_ = m;
        notePlainMesh();
    }

    [[nodiscard]] const std::shared_ptr<FragmentFilter>& filter() const { return filter_; }
    // A filtered object's last pass is kept and drawn again until its drawing changes; a new
    // filter starts over.
    void setFilter(std::shared_ptr<FragmentFilter> filter);

    // Bounds of the object's own content in its own space, and in another object's space
    // (null: the root's space).
    [[nodiscard]] virtual Rectangle localBounds() const = 0;
    [[nodiscard]] Rectangle boundsIn(const DisplayObject* targetSpace) const;
    // Bounds in the parent's space.
    [[nodiscard]] Rectangle bounds() const;
    [[nodiscard]] float width() const { return bounds().width; }
    [[nodiscard]] float height() const { return bounds().height; }

    // The top-most object under a point of this object's space, or null. With forTouch set,
    // invisible and untouchable objects are passed over.
    [[nodiscard]] virtual DisplayObject* hitTest(Point local, bool forTouch = false);

    [[nodiscard]] std::shared_ptr<DisplayObjectContainer> parent() const { return parent_.lock(); }
    [[nodiscard]] DisplayObjectContainer* parentRaw() const { return parentRaw_; }
    [[nodiscard]] const DisplayObject* root() const;
    [[nodiscard]] Stage* stage() const;
    [[nodiscard]] bool isAncestorOf(const DisplayObject& other) const;
    void removeFromParent(bool dispose = false);

    // Draws the object's content; the renderer has already applied its transform and alpha.
    virtual void render(Renderer& renderer) = 0;
    // The object as a single four-vertex mesh, or null. Meshes are batched directly, and a colour
    // matrix applies to them without an offscreen pass.
    [[nodiscard]] const Quad* asQuad() const { return quad_; }

    // Asks the processor early for the line that moving and drawing the object read and write,
    // and for `extraLines` lines after it (a quad's vertices follow it), for walks over many
    // objects. Prefetches never fault.
    void prefetchDrawnLines(std::uintptr_t extraLines = 0) const
    {
        const auto line = reinterpret_cast<std::uintptr_t>(&matrix_);
        for (std::uintptr_t i = 0; i <= extraLines; ++i) {
            __builtin_prefetch(reinterpret_cast<const void*>(line + i * 64));
        }
    }

    // Releases the object's resources and listeners; further rendering draws nothing.
    virtual void dispose();
    [[nodiscard]] bool disposed() const { return disposed_; }

protected:
    // Made by a quad, which is its own mesh.
    explicit DisplayObject(const Quad* self);
    [[nodiscard]] EventDispatcher* bubbleParent() const override;
    void listenerAdded(const std::string& type) override;
    // Whether a point of this object's own space lies on its content.
    [[nodiscard]] virtual bool hitsContent(Point local) const { return localBounds().contains(local); }
    // Passes an event down to this object and its descendants.
    virtual void broadcast(Event& event);

private:
    friend class DisplayObjectContainer;
    friend class Renderer;
    void setParent(DisplayObjectContainer* parent);
    void markTransformDirty() { matrixDirty_ = true; }
    void notePlainMesh()
    {
        plainMesh_ = quad_ != nullptr && visible_ && !disposed_ && !filter_ && blendMode_ == BlendMode::Auto;
    }
    // After a move: a matrix worked out from the current properties changes only its
    // translation, the same as working it out again would give; any other is made again.
    void moveMatrix()
    {
        if (matrixDirty_ || !matrixFromProperties_) {
            matrixDirty_ = true;
            return;
        }
        matrix_.tx = x_ - pivotX_ * matrix_.a - pivotY_ * matrix_.c;
        matrix_.ty = y_ - pivotX_ * matrix_.b - pivotY_ * matrix_.d;
    }
    void updateMatrix() const;
    // Derives the properties from a matrix set directly, once it is read or changed.
    void syncProperties() const
    {
        if (propertiesDirty_) {
            decomposeMatrix();
        }
    }
    [[nodiscard]] const DisplayObject& properties() const
    {
        syncProperties();
        return *this;
    }
    void decomposeMatrix() const;

    std::string name_;
    std::weak_ptr<DisplayObjectContainer> parent_;
    DisplayObjectContainer* parentRaw_ = nullptr;
    std::shared_ptr<FragmentFilter> filter_;
    std::unique_ptr<detail::FilterCache> filterCache_;
    bool touchable_ = true;
    // Set less often than a move, read when the matrix is worked out: together in one line.
    alignas(32) mutable float scaleX_ = 1;
    mutable float scaleY_ = 1;
    mutable float skewX_ = 0;
    mutable float skewY_ = 0;
    mutable float rotation_ = 0;
    mutable float cachedRotation_ = 0;
    mutable float cachedCos_ = 1;
    mutable float cachedSin_ = 0;

    // What drawing and moving read every frame: one cache line, last, so that a quad's vertices
    // follow it.
    alignas(64) mutable Matrix matrix_;
    float alpha_ = 1;
    bool visible_ = true;
    bool disposed_ = false;
    mutable bool matrixDirty_ = false;
    // Set by setTransformationMatrix until the properties are derived; never with matrixDirty_.
    mutable bool propertiesDirty_ = false;
    // Whether matrix_ was last worked out from the properties (not set directly).
    mutable bool matrixFromProperties_ = false;
    // A visible, undisposed mesh without a filter or blend mode of its own: batched as it is.
    bool plainMesh_ = false;
    BlendMode blendMode_ = BlendMode::Auto;
    const Quad* quad_ = nullptr;
    mutable float x_ = 0;
    mutable float y_ = 0;
    mutable float pivotX_ = 0;
    mutable float pivotY_ = 0;
};

// Inline: the renderer asks for the matrix of every moved object each frame.
inline void DisplayObject::updateMatrix() const
{
    matrixDirty_ = false;
    matrixFromProperties_ = true;
    if (skewX_ == 0 && skewY_ == 0) {
        if (rotation_ != cachedRotation_) {
            cachedRotation_ = rotation_;
            cachedCos_ = std::cos(rotation_);
            cachedSin_ = std::sin(rotation_);
        }
        matrix_ = {
            cachedCos_ * scaleX_, cachedSin_ * scaleX_, -cachedSin_ * scaleY_, cachedCos_ * scaleY_, 0, 0};
    } else {
        matrix_ = {scaleX_ * std::cos(skewY_ + rotation_),
                   scaleX_ * std::sin(skewY_ + rotation_),
                   -scaleY_ * std::sin(skewX_ + rotation_),
                   scaleY_ * std::cos(skewX_ + rotation_),
                   0,
                   0};
    }
    matrix_.tx = x_ - pivotX_ * matrix_.a - pivotY_ * matrix_.c;
    matrix_.ty = y_ - pivotX_ * matrix_.b - pivotY_ * matrix_.d;
}

} // namespace vesk::engine
