#pragma once
// The animation player of a battle figure (a party avatar or an enemy), made on first use: poses
// are label ranges of one animation, held as data by each view, that loop or play once; the
// figure freezes on the first frame of the range it was playing.

#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class ScheduleGroup;
} // namespace vesk::engine

namespace vesk::chainbattle {

// What a battle figure needs of its screen: the players' scheduler and renderer, and the group
// that owns its tweens.
struct FigureContext {
    sspjplayer::AnimePlayerContext players;
    engine::ScheduleGroup* schedule = nullptr;
};

enum class Pose { Walk, Wait, Happy, Damage, Dead, Attack };

// A range from `start` up to the frame before `end`; "{0}" in either stands for the figure's
// colour code or suffix.
struct PoseRange {
    std::string start;
    std::string end;
    bool loops = false;
};
using PoseTable = std::map<Pose, PoseRange>;

// The labels that a figure last asked for.
struct PlayedRange {
    std::string start;
    std::string end;
    bool loops = false;
    bool operator==(const PlayedRange&) const = default;
};

class FigurePlayer {
public:
    struct Options {
        std::string animation;
        // Where the player stands in the figure, and its x scale (-1 mirrors it).
        double x = 0;
        double scaleX = 1;
        // The figure's children that stay below the player (badge, counter).
        std::size_t below = 0;
    };

    // `owner` is the figure, which holds this player and outlives it.
    FigurePlayer(engine::DisplayObjectContainer& owner, std::shared_ptr<sspjplayer::Project> project,
                 sspjplayer::AnimePlayerContext context, Options options);

    // Plays the table's pose with `fill` in place of "{0}"; a once pose then calls `then`. A pose
    // that the table lacks does nothing.
    void play(const PoseTable& table, Pose pose, const std::string& fill = {},
              std::function<void()> then = {});
    // Freezes on the first frame of the range being played; nothing before the first pose.
    void stop();

    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& player() const { return player_; }
    [[nodiscard]] const std::optional<PlayedRange>& played() const { return played_; }

private:
    sspjplayer::AnimePlayer& ensure();

    engine::DisplayObjectContainer& owner_;
    std::shared_ptr<sspjplayer::Project> project_;
    sspjplayer::AnimePlayerContext context_;
    Options options_;
    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    std::optional<PlayedRange> played_;
    // Bumped by every pose, so that a once pose's follow-up runs only if none came after it.
    unsigned poses_ = 0;
};

// "{0}" in a label replaced by the fill.
[[nodiscard]] std::string fillLabel(const std::string& label, const std::string& fill);

} // namespace vesk::chainbattle
