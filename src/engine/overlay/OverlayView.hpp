#pragma once
// Draws an overlay tree through the renderer: shapes are painted once per change and shown as
// textures, pictures are uploaded once, text lines are laid out by the text system. Kept as the
// stage's top child it draws after everything else; it never takes a touch.

#include "engine/display/DisplayObjectContainer.hpp"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace vesk::engine {

class OverlayObject;

class OverlayView : public DisplayObjectContainer {
public:
    explicit OverlayView(std::shared_ptr<OverlayObject> root);
    ~OverlayView() override;

    [[nodiscard]] const std::shared_ptr<OverlayObject>& root() const { return root_; }
    // Brings the mirrored display tree up to date with the overlay tree (render does it too).
    void sync(Renderer& renderer);

    void render(Renderer& renderer) override;
    [[nodiscard]] DisplayObject* hitTest(Point local, bool forTouch = false) override;
    void dispose() override;

private:
    struct Mirror;

    std::shared_ptr<DisplayObjectContainer> mirrorOf(const std::shared_ptr<OverlayObject>& node,
                                                     Renderer& renderer, std::uint64_t pass);
    void updateContent(const OverlayObject& node, Mirror& mirror, Renderer& renderer);

    std::shared_ptr<OverlayObject> root_;
    std::unordered_map<const OverlayObject*, std::unique_ptr<Mirror>> mirrors_;
    std::uint64_t pass_ = 0;
};

} // namespace vesk::engine
