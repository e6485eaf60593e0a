/*
 * Turns a pose into a label range and runs it on a player that is created by the first pose found
 * in its table. Each such pose is recorded in played_ and numbered in poses_, and the number
 * decides whether a finished pose may still call its follow-up.
 */
#include "vesk/chainbattle/util/FigurePlayer.hpp"

#include <algorithm>

namespace vesk::chainbattle {

std::string fillLabel(const std::string& label, const std::string& fill)
{
    // Only the first "{0}" is replaced: "a{0}_b" with "01" gives "a01_b". The 3 skips the marker's
    // own length.
    const auto at = label.find("{0}");
    if (at == std::string::npos) {
        return label;
    }
    return label.substr(0, at) + fill + label.substr(at + 3);
}

FigurePlayer::FigurePlayer(engine::DisplayObjectContainer& owner,
                           std::shared_ptr<sspjplayer::Project> project,
                           sspjplayer::AnimePlayerContext context, Options options)
    : owner_(owner), project_(std::move(project)), context_(context), options_(std::move(options))
{
}

sspjplayer::AnimePlayer& FigurePlayer::ensure()
{
    if (player_) {
        player_->setIsRepeatMode(true);
        return *player_;
    }
    player_ = std::make_shared<sspjplayer::AnimePlayer>(project_, context_, false);
    player_->setIsRepeatMode(true);
    player_->start(options_.animation);
    player_->setX(static_cast<float>(options_.x));
    player_->setScaleX(static_cast<float>(options_.scaleX));
    // The index is capped at the child count, as the figure may have fewer children than `below`.
    owner_.addChildAt(player_, std::min(options_.below, owner_.numChildren()));
    return *player_;
}

void FigurePlayer::play(const PoseTable& table, Pose pose, const std::string& fill,
                        std::function<void()> then)
{
    const auto found = table.find(pose);
    if (found == table.end()) {
        return;
    }
    auto& player = ensure();
    const auto& range = found->second;
    const auto start = fillLabel(range.start, fill);
    const auto end = fillLabel(range.end, fill);
    played_ = PlayedRange{start, end, range.loops};
    const unsigned ticket = ++poses_;
    if (range.loops) {
        // A looping pose has no end, so `then` is dropped here.
        player.repeatLabel2Label(start, 0, end, 0);
        return;
    }
    player.playLabel2Label(start, end, [this, ticket, then = std::move(then)] {
        // If another pose has started since, poses_ has moved past the ticket and the old
        // follow-up is skipped.
        if (then && ticket == poses_) {
            then();
        }
    });
}

void FigurePlayer::stop()
{
    if (player_) {
        player_->stop();
    }
}

} // namespace vesk::chainbattle
