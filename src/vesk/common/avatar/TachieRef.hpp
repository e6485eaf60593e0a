#pragma once
// A character's standing portrait as a screen plays it: the project to load, the animation to
// start and the label to repeat.

#include "vesk/sspjplayer/xml/ProjectInfo.hpp"

#include <string>

namespace vesk::common {

struct TachieRef {
    int charId = 0;
    sspjplayer::ProjectInfo project;
    std::string animeName;
    std::string label;
};

} // namespace vesk::common
