/*
 * Gives list rows a fixed size and drives the life of their pictures from the invalidation flags,
 * so subclasses only fill in the two picture hooks.
 */
#include "vesk/common/display/list/ImageItemRenderer.hpp"

namespace vesk::common {

ImageItemRenderer::ImageItemRenderer(int itemWidth, int itemHeight, bool enableTouchHandler)
    : itemWidth_(itemWidth), itemHeight_(itemHeight)
{
    setTapToSelect(enableTouchHandler);
    setQuickHitArea(enableTouchHandler);
    setSize(static_cast<float>(itemWidth), static_cast<float>(itemHeight));
}

ImageItemRenderer::~ImageItemRenderer() = default;

void ImageItemRenderer::initialize()
{
    if (!hitAreaVisible) {
        return;
    }
    hitArea_ = std::make_shared<engine::Quad>(static_cast<float>(itemWidth_), static_cast<float>(itemHeight_),
                                              0xFFFF00);
    hitArea_->setAlpha(isSelected() ? HIT_AREA_SELECTED_ALPHA : HIT_AREA_DEFAULT_ALPHA);
    hitArea_->setTouchable(false);
    addChildAt(hitArea_, 0);
    // Keeps the quad's opacity in step with the selection for as long as the handle is held.
    changeListener_ = addEventListener(CHANGE, [this](engine::Event&) {
        hitArea_->setAlpha(isSelected() ? HIT_AREA_SELECTED_ALPHA : HIT_AREA_DEFAULT_ALPHA);
    });
}

void ImageItemRenderer::draw()
{
    if (isInvalid(INVALIDATION_DATA)) {
        // Releasing comes first, so that pictures of the previous data do not stay beside the new
        // ones.
        disposeImages();
        drawNewData();
    }
    if (isInvalid(INVALIDATION_SIZE)) {
        // Puts back the constructor's size, undoing a resize from outside.
        setSize(static_cast<float>(itemWidth_), static_cast<float>(itemHeight_));
    }
}

void ImageItemRenderer::dispose()
{
    if (disposed()) {
        return;
    }
    changeListener_.reset();
    engine::ListItemRenderer::dispose();
    disposeImages();
}

} // namespace vesk::common
