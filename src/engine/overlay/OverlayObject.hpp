#pragma once
// A node of the top-most overlay layer, drawn after the stage: a position, a scale, an alpha and
// child nodes drawn in order over it.

#include <memory>
#include <vector>

namespace vesk::engine {

class OverlayObject {
public:
    OverlayObject() = default;
    OverlayObject(const OverlayObject&) = delete;
    OverlayObject& operator=(const OverlayObject&) = delete;
    virtual ~OverlayObject() = default;

    float x = 0;
    float y = 0;
    float scaleX = 1;
    float scaleY = 1;
    float alpha = 1;
    bool visible = true;

    void addChild(std::shared_ptr<OverlayObject> child);
    void removeChild(const OverlayObject& child);
    [[nodiscard]] const std::vector<std::shared_ptr<OverlayObject>>& children() const { return children_; }

private:
    std::vector<std::shared_ptr<OverlayObject>> children_;
};

} // namespace vesk::engine
