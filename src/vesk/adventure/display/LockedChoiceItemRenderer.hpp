#pragma once
// A row of the locked choice list: the option's plate (its character's for a locked option, the
// plain one for a free option) from the story player's ADV project, and the option's text, white
// on a locked plate and black on a free one.

#include "vesk/adventure/display/ListItemRendererBase.hpp"

#include <cstdint>
#include <memory>

namespace vesk::engine {
class TextField;
} // namespace vesk::engine

namespace vesk::adventure::display {

class LockedChoiceItemRenderer : public ListItemRendererBase {
public:
    static constexpr int WIDTH = 630;
    static constexpr int HEIGHT = 91;
    static constexpr float TEXT_X = 24;
    static constexpr float TEXT_Y = 5;
    static constexpr float TEXT_WIDTH = 508;
    static constexpr float TEXT_HEIGHT = 74;
    static constexpr float FONT_SIZE = 42;
    static constexpr std::uint32_t LOCKED_COLOR = 0xFFFFFF;
    static constexpr std::uint32_t FREE_COLOR = 0x000000;

    LockedChoiceItemRenderer();
    ~LockedChoiceItemRenderer() override;

    [[nodiscard]] const std::shared_ptr<engine::TextField>& textField() const { return textField_; }

protected:
    void loadTexture() override;
    void drawText() override;

private:
    std::shared_ptr<engine::TextField> textField_;
};

} // namespace vesk::adventure::display
