#pragma once
// A numbered cut-out of the area map: a rectangle in map units whose top-left corner is (x, y).

#include "engine/display/Rectangle.hpp"

namespace vesk::quest {

class AreaClipping {
public:
    AreaClipping(int level, int x, int y, int width, int height)
        : level_(level), x_(x), y_(y), width_(width), height_(height)
    {
    }

    [[nodiscard]] int level() const { return level_; }
    [[nodiscard]] int x() const { return x_; }
    [[nodiscard]] int y() const { return y_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] engine::Rectangle rect() const
    {
        return {static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(width_),
                static_cast<float>(height_)};
    }
    // Left and top edges inside, right and bottom edges outside.
    [[nodiscard]] bool contains(int px, int py) const
    {
        return px >= x_ && px < x_ + width_ && py >= y_ && py < y_ + height_;
    }

private:
    int level_;
    int x_;
    int y_;
    int width_;
    int height_;
};

} // namespace vesk::quest
