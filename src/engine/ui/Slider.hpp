#pragma once
// A horizontal slider: a track and a thumb that the player drags, or taps the track to move.
// The value runs from minimum to maximum in steps (0: continuous); "change" on every change of
// value, "beginInteraction" and "endInteraction" around a drag.

#include "engine/ui/Component.hpp"

namespace vesk::engine {

class Slider : public Component {
public:
    static constexpr const char* CHANGE = "change";
    static constexpr const char* BEGIN_INTERACTION = "beginInteraction";
    static constexpr const char* END_INTERACTION = "endInteraction";

    Slider();

    [[nodiscard]] float value() const { return value_; }
    void setValue(float value);
    [[nodiscard]] float minimum() const { return minimum_; }
    [[nodiscard]] float maximum() const { return maximum_; }
    void setRange(float minimum, float maximum);
    void setStep(float step) { step_ = step; }
    // The skins; none: the theme's quads.
    void setTrackSkin(std::shared_ptr<DisplayObject> track);
    void setThumbSkin(std::shared_ptr<DisplayObject> thumb);
    [[nodiscard]] bool isDragging() const { return touchId_ >= 0; }
    [[nodiscard]] DisplayObject& thumb() { return *thumb_; }

    [[nodiscard]] std::type_index styleKind() const override { return typeid(Slider); }
    void dispose() override;

protected:
    void initialize() override;
    void draw() override;

private:
    void onTouch(Event& event);
    [[nodiscard]] float valueAt(float x) const;

    std::shared_ptr<DisplayObject> track_;
    std::shared_ptr<DisplayObject> thumb_;
    ListenerHandle touchListener_;
    float minimum_ = 0;
    float maximum_ = 1;
    float value_ = 0;
    float step_ = 0;
    int touchId_ = -1;
    float grabOffset_ = 0;
};

} // namespace vesk::engine
