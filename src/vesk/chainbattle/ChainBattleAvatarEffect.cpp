/*
 * Plays one label range of an effect project in a display object that removes and disposes itself
 * when the range ends. createEffect() is create() followed by start(), so the player exists before
 * a label is played. dispose() drops the player, so start() must not follow it.
 */
#include "vesk/chainbattle/ChainBattleAvatarEffect.hpp"

#include "vesk/sspjplayer/player/AnimePlayer.hpp"

namespace vesk::chainbattle {

ChainBattleAvatarEffect::ChainBattleAvatarEffect() = default;

ChainBattleAvatarEffect::~ChainBattleAvatarEffect() = default;

std::shared_ptr<ChainBattleAvatarEffect>
ChainBattleAvatarEffect::create(std::shared_ptr<sspjplayer::Project> project,
                                const sspjplayer::AnimePlayerContext& context)
{
    auto effect = std::make_shared<ChainBattleAvatarEffect>();
    effect->player_ = std::make_shared<sspjplayer::AnimePlayer>(std::move(project), context, false);
    effect->player_->setIsRepeatMode(false);
    effect->player_->start(ANIME_PACK);
    effect->addChild(effect->player_);
    return effect;
}

std::shared_ptr<ChainBattleAvatarEffect>
ChainBattleAvatarEffect::createEffect(std::shared_ptr<sspjplayer::Project> project,
                                      const sspjplayer::AnimePlayerContext& context,
                                      const std::string& startLabel, const std::string& endLabel)
{
    auto effect = create(std::move(project), context);
    effect->start(startLabel, endLabel);
    return effect;
}

void ChainBattleAvatarEffect::start(const std::string& startLabel, const std::string& endLabel)
{
    player_->playLabel2Label(startLabel, endLabel, [this] {
        // An effect disposed before its range ended has already let go of its player, so nothing
        // is left to do.
        if (disposed()) {
            return;
        }
        // Leaving the parent may drop the last owner; keep holds the effect until dispose() has
        // returned.
        const auto keep = shared_from_this();
        removeFromParent();
        dispose();
    });
}

void ChainBattleAvatarEffect::dispose()
{
    DisplayObjectContainer::dispose();
    player_.reset();
}

} // namespace vesk::chainbattle
