#pragma once
// Base of the kit's controls: `initialize` runs once, when the control is first added to the stage
// (or first validated); `draw` runs whenever something was invalidated, at the latest right
// before the control is drawn. Holds the explicit and measured size and the theme's style name.

#include "engine/display/DisplayObjectContainer.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <typeindex>

namespace vesk::engine {

class Component : public DisplayObjectContainer {
public:
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* CREATION_COMPLETE = "creationComplete";

    // What changed since the last draw.
    enum Invalidation : std::uint32_t {
        INVALIDATION_DATA = 1U << 0,
        INVALIDATION_SIZE = 1U << 1,
        INVALIDATION_STATE = 1U << 2,
        INVALIDATION_STYLES = 1U << 3,
        INVALIDATION_LAYOUT = 1U << 4,
        INVALIDATION_SELECTED = 1U << 5,
        INVALIDATION_SCROLL = 1U << 6,
        INVALIDATION_ALL = 0xFFFFFFFFU,
    };

    Component();
    ~Component() override;

    [[nodiscard]] bool isInitialized() const { return initialized_; }
    void invalidate(std::uint32_t flags = INVALIDATION_ALL);
    [[nodiscard]] bool isInvalid(std::uint32_t flags = INVALIDATION_ALL) const
    {
        return (invalid_ & flags) != 0;
    }
    // Initialises when needed, then draws when invalid.
    void validate();

    // The size set from outside; without one, the control measures itself in `draw`.
    void setWidth(float width);
    void setHeight(float height);
    void setSize(float width, float height);
    [[nodiscard]] std::optional<float> explicitWidth() const { return explicitWidth_; }
    [[nodiscard]] std::optional<float> explicitHeight() const { return explicitHeight_; }
    [[nodiscard]] float actualWidth() const { return actualWidth_; }
    [[nodiscard]] float actualHeight() const { return actualHeight_; }

    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setIsEnabled(bool enabled);

    // The theme styles a control by its kind and style name, unless it opts out.
    [[nodiscard]] const std::string& styleName() const { return styleName_; }
    void setStyleName(std::string name);
    [[nodiscard]] bool useThemeStyle() const { return useThemeStyle_; }
    void setUseThemeStyle(bool use) { useThemeStyle_ = use; }
    // The kind the theme knows the control by; subclasses of a kit control keep their base's kind.
    [[nodiscard]] virtual std::type_index styleKind() const { return typeid(Component); }

    // With a quick hit area the whole rectangle takes touches, not only the children's content.
    [[nodiscard]] bool quickHitArea() const { return quickHitArea_; }
    void setQuickHitArea(bool quick) { quickHitArea_ = quick; }

    [[nodiscard]] Rectangle localBounds() const override;
    [[nodiscard]] DisplayObject* hitTest(Point local, bool forTouch = false) override;
    void render(Renderer& renderer) override;
    void dispose() override;

protected:
    virtual void initialize() {}
    virtual void draw() {}
    // Sets the measured size, keeping an explicit one; dispatches "resize" on a change.
    bool saveMeasurements(float width, float height);

private:
    void initializeNow();

    ListenerHandle addedToStage_;
    std::uint32_t invalid_ = INVALIDATION_ALL;
    std::uint32_t delayedInvalid_ = 0;
    std::optional<float> explicitWidth_;
    std::optional<float> explicitHeight_;
    float actualWidth_ = 0;
    float actualHeight_ = 0;
    std::string styleName_;
    bool useThemeStyle_ = true;
    bool initialized_ = false;
    bool initializing_ = false;
    bool validating_ = false;
    bool enabled_ = true;
    bool quickHitArea_ = false;
};

} // namespace vesk::engine
