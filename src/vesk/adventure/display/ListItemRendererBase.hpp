#pragma once
// Base of the story menu's chapter rows and of the story player's choice rows: on new data it
// loads the row's pictures, then draws its texts, and it releases the picture and the "new" mark
// with the row's images.

#include "vesk/common/display/list/ImageItemRenderer.hpp"

#include "engine/display/Image.hpp"

#include <memory>

namespace vesk::adventure {

class Adventure;
class Story;

class ListItemRendererBase : public common::ImageItemRenderer {
public:
    ListItemRendererBase(int itemWidth, int itemHeight);

    // The owning list's parent when it is the story screen, else that parent's parent when it is;
    // null otherwise.
    [[nodiscard]] static Story* findParentStoryObject(const engine::ListItemRenderer& row);
    // Up from the owning list: the player screen of the first choice list dialog, or the first
    // story player screen; null at the top.
    [[nodiscard]] Adventure* getAdventure() const;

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
