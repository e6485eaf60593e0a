#pragma once
// Static settings of the sprite-animation player.

namespace vesk::sspjplayer {

class SspjPlayer {
public:
    SspjPlayer() = delete;

    // Seconds; above 0, project-file loads report their completion up to this much later, as
    // on a slow network.
    static inline double networkDelayEmulation = 0;
};

} // namespace vesk::sspjplayer
