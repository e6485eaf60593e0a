#pragma once
// Draws an instance part: plays another animation of the same project in a nested player, set up
// by the part's IPRM keys, and answers hit tests for its whole content.

#include "vesk/sspjplayer/player/PartAnimePlayerBase.hpp"

#include <memory>

namespace vesk::sspjplayer {

struct Instance;

class InstanceAnimePlayer : public PartAnimePlayerBase {
public:
    // Throws "partType mismatch" unless the part is an instance part, and the errors of start.
    InstanceAnimePlayer(std::shared_ptr<Part> part, AnimePlayer& rootPlayer,
                        PartAnimePlayerBase* parentPlayer = nullptr);

    void draw(int t) override;
    void rewind() override;
    void dispose() override;

    [[nodiscard]] const std::shared_ptr<AnimePlayer>& animePlayer() const { return animePlayer_; }

private:
    void applyInstanceParam(const Instance& param);

    std::shared_ptr<AnimePlayer> animePlayer_;
    const Instance* lastInstanceAttr_ = nullptr;
};

} // namespace vesk::sspjplayer
