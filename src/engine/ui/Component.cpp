/*
 * Runs the life cycle of a control: initialise once, collect invalidation flags, and draw when
 * validated. Setters change state and raise flags; validate(), called by hand or from render(),
 * initialises if needed and then calls draw() once for all pending flags. Sizes pass through
 * saveMeasurements(), where an explicit size beats a measured one.
 */
#include "engine/ui/Component.hpp"

#include "engine/ui/Theme.hpp"

namespace vesk::engine {

Component::Component()
{
    addedToStage_ = addEventListener(ADDED_TO_STAGE, [this](Event&) {
        if (!initialized_) {
            initializeNow();
        }
    });
}

Component::~Component() = default;

void Component::initializeNow()
{
    if (initialized_ || initializing_ || disposed()) {
        return;
    }
    initializing_ = true;
    // Styles come before initialize() so that it can build on them, as Button does when it leaves
    // out its fallback quad because a skin is set.
    if (useThemeStyle_) {
        if (Theme* theme = Theme::current()) {
            theme->applyStyles(*this);
        }
    }
    initialize();
    initializing_ = false;
    initialized_ = true;
    invalidate();
    dispatchEventWith(CREATION_COMPLETE);
}

void Component::invalidate(std::uint32_t flags)
{
    // Flags raised during a draw are held back, because the pending ones are replaced when it
    // ends. They then count for the next validation instead of being lost.
    if (validating_) {
        delayedInvalid_ |= flags;
    } else {
        invalid_ |= flags;
    }
}

void Component::validate()
{
    if (disposed() || validating_) {
        return;
    }
    initializeNow();
    // A validate() called from within initialize() stops here, since the control is not yet marked
    // as initialised.
    if (invalid_ == 0 || !initialized_) {
        return;
    }
    validating_ = true;
    // A draw that throws has still taken what was invalid: the next invalidation draws again,
    // without raising the same error at every frame in between.
    struct EndValidation {
        Component& component;
        ~EndValidation()
        {
            component.validating_ = false;
            component.invalid_ = component.delayedInvalid_;
            component.delayedInvalid_ = 0;
        }
    } end{*this};
    draw();
}

void Component::setWidth(float width)
{
    explicitWidth_ = width;
    if (saveMeasurements(width, actualHeight_)) {
        invalidate(INVALIDATION_SIZE);
    }
}

void Component::setHeight(float height)
{
    explicitHeight_ = height;
    if (saveMeasurements(actualWidth_, height)) {
        invalidate(INVALIDATION_SIZE);
    }
}

void Component::setSize(float width, float height)
{
    explicitWidth_ = width;
    explicitHeight_ = height;
    if (saveMeasurements(width, height)) {
        invalidate(INVALIDATION_SIZE);
    }
}

void Component::setIsEnabled(bool enabled)
{
    if (enabled != enabled_) {
        enabled_ = enabled;
        invalidate(INVALIDATION_STATE);
    }
}

void Component::setStyleName(std::string name)
{
    styleName_ = std::move(name);
    invalidate(INVALIDATION_STYLES);
}

bool Component::saveMeasurements(float width, float height)
{
    // With an explicit width of 440, a draw that measures 300 by 40 results in 440 by 40.
    const float w = explicitWidth_.value_or(width);
    const float h = explicitHeight_.value_or(height);
    // An unchanged size sends no resize event, so repeated draws with the same result stay quiet.
    if (w == actualWidth_ && h == actualHeight_) {
        return false;
    }
    actualWidth_ = w;
    actualHeight_ = h;
    dispatchEventWith(RESIZE);
    return true;
}

Rectangle Component::localBounds() const
{
    // Once measured, the control's own size counts and children that stick out are ignored; before
    // that, the children's bounds stand in.
    if (actualWidth_ > 0 || actualHeight_ > 0) {
        return {0, 0, actualWidth_, actualHeight_};
    }
    return DisplayObjectContainer::localBounds();
}

DisplayObject* Component::hitTest(Point local, bool forTouch)
{
    if (forTouch && (!visible() || !touchable())) {
        return nullptr;
    }
    DisplayObject* hit = DisplayObjectContainer::hitTest(local, forTouch);
    // Children are asked first, so the quick hit area catches only points that none of them
    // claims.
    if (hit == nullptr && quickHitArea_ && Rectangle{0, 0, actualWidth_, actualHeight_}.contains(local)) {
        return this;
    }
    return hit;
}

void Component::render(Renderer& renderer)
{
    // Validation comes before the children are rendered, so that they appear with the layout of
    // this frame.
    validate();
    DisplayObjectContainer::render(renderer);
}

void Component::dispose()
{
    addedToStage_.reset();
    DisplayObjectContainer::dispose();
}

} // namespace vesk::engine
