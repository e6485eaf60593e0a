#pragma once
// The volume of a playing channel, from 0 (silent) to 1 (full).

namespace vesk::engine {

struct SoundTransform {
    double volume = 1.0;
};

} // namespace vesk::engine
