#pragma once
// A row of the main chapter list: the chapter's picture from the story screen's textures and, for
// a new chapter, the "new" mark. Without data or without the story screen above its list it draws
// nothing.

#include "vesk/adventure/display/ListItemRendererBase.hpp"

namespace vesk::adventure {

class MainStoryListItemRenderer : public ListItemRendererBase {
public:
    static constexpr int WIDTH = 582;
    static constexpr int HEIGHT = 105;
    static constexpr float PICTURE_X = 60;
    static constexpr float NEW_X = 12;
    static constexpr float NEW_Y = 32;

    MainStoryListItemRenderer();

protected:
    void loadTexture() override;
};

} // namespace vesk::adventure
