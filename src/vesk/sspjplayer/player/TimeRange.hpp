#pragma once
// A label range of an animation: the start label, the first frame and the last frame played.

#include <string>

namespace vesk::sspjplayer {

struct TimeRange {
    std::string label;
    int start = 0;
    int end = 0;
};

} // namespace vesk::sspjplayer
