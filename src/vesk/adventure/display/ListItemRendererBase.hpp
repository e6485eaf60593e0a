#pragma once
// Base of the story menu's chapter rows (and other rows that draw from the story screen's
// textures): on new data it loads the row's pictures, then draws its texts, and it releases the
// picture and the "new" mark with the row's images.

#include "vesk/common/display/list/ImageItemRenderer.hpp"

#include "engine/display/Image.hpp"

#include <memory>

namespace vesk::adventure {

class Story;

class ListItemRendererBase : public common::ImageItemRenderer {
public:
    ListItemRendererBase(int itemWidth, int itemHeight);

    // The owning list's parent when it is the story screen, else that parent's parent when it is;
    // null otherwise.
    [[nodiscard]] static Story* findParentStoryObject(const engine::ListItemRenderer& row);

    [[nodiscard]] const std::shared_ptr<engine::Image>& picture() const { return image; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& newMark() const { return newIcon; }

protected:
    void drawNewData() override;
    // The base has no pictures and raises the abstract-method error.
    virtual void loadTexture();
    virtual void drawText() {}
    void disposeImages() override;

    std::shared_ptr<engine::Image> image;
    std::shared_ptr<engine::Image> newIcon;
};

} // namespace vesk::adventure
