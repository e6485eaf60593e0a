#pragma once
// The one-shot attack effect on a party avatar or an enemy: a player of the avatar-effect
// project's pack "avatar_effect" that plays one label range once, then leaves its parent and is
// disposed.

#include "engine/display/DisplayObjectContainer.hpp"

#include <memory>
#include <string>

namespace vesk::sspjplayer {
class AnimePlayer;
class Project;
struct AnimePlayerContext;
} // namespace vesk::sspjplayer

namespace vesk::chainbattle {

class ChainBattleAvatarEffect : public engine::DisplayObjectContainer {
public:
    static constexpr const char* ANIME_PACK = "avatar_effect";

    // Builds the player at the pack's first anime; the project's own errors name what is missing.
    [[nodiscard]] static std::shared_ptr<ChainBattleAvatarEffect>
    create(std::shared_ptr<sspjplayer::Project> project, const sspjplayer::AnimePlayerContext& context);
    // A new effect playing from one label to the other, for the caller to add.
    [[nodiscard]] static std::shared_ptr<ChainBattleAvatarEffect>
    createEffect(std::shared_ptr<sspjplayer::Project> project, const sspjplayer::AnimePlayerContext& context,
                 const std::string& startLabel, const std::string& endLabel);
    ChainBattleAvatarEffect();
    ~ChainBattleAvatarEffect() override;

    void start(const std::string& startLabel, const std::string& endLabel);
    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& player() const { return player_; }
    void dispose() override;

private:
    std::shared_ptr<sspjplayer::AnimePlayer> player_;
};

} // namespace vesk::chainbattle
