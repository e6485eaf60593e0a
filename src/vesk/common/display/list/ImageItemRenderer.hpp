#pragma once
// Base of the app's list rows: a row of fixed size that selects itself when a tap begins and ends
// on it (a scroll in between, a second touch or the row's removal cancels it) and rebuilds its
// pictures whenever its data changes. The texts and fixed parts of a row live as long as the row.

#include "engine/display/Quad.hpp"
#include "engine/ui/ListItemRenderer.hpp"

#include <memory>

namespace vesk::common {

class ImageItemRenderer : public engine::ListItemRenderer {
public:
    static constexpr float HIT_AREA_DEFAULT_ALPHA = 0.1F;
    static constexpr float HIT_AREA_SELECTED_ALPHA = 0.7F;

    ImageItemRenderer(int itemWidth, int itemHeight, bool enableTouchHandler = true);
    ~ImageItemRenderer() override;

    [[nodiscard]] int itemWidth() const { return itemWidth_; }
    [[nodiscard]] int itemHeight() const { return itemHeight_; }
    void dispose() override;

protected:
    void initialize() override;
    void draw() override;
    // The data changed: the previous pictures are gone; draw those of the new data.
    virtual void drawNewData() {}
    // Releases the pictures of the current data.
    virtual void disposeImages() {}

    // Set before the row is initialised: a yellow quad of the row's size under it (a layout aid).
    bool hitAreaVisible = false;

private:
    int itemWidth_;
    int itemHeight_;
    std::shared_ptr<engine::Quad> hitArea_;
    engine::ListenerHandle changeListener_;
};

} // namespace vesk::common
