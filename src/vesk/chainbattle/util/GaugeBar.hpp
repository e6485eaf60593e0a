#pragma once
// A bar image of a gauge clip, drawn at a length by its horizontal scale.

#include <memory>
#include <string>

namespace vesk::engine {
class DisplayObject;
class MovieClip;
} // namespace vesk::engine

namespace vesk::chainbattle {

class GaugeBar {
public:
    // Both bars of the battle are 384 units long when full.
    static constexpr float GAUGE_WIDTH = 384;

    // The child of that name; throws Error "Unknown clip: " + linkage + "/" + name.
    GaugeBar(const engine::MovieClip& gauge, const std::string& name);

    // A ratio of the full length; a ratio that is not a number or below 0 draws nothing.
    void setRatio(double ratio);
    void setLength(float length);
    [[nodiscard]] engine::DisplayObject& object() const { return *bar_; }

private:
    std::shared_ptr<engine::DisplayObject> bar_;
    float naturalWidth_;
};

} // namespace vesk::chainbattle
