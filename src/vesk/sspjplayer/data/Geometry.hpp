#pragma once
// Plain points and rectangles of the animation model, in the model's own units.

namespace vesk::sspjplayer {

struct Vec2 {
    double x = 0;
    double y = 0;

    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace vesk::sspjplayer
