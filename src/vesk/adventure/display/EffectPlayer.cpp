/*
 * Starts, replaces and ends the animation and sound of one play step. The constructor resolves the
 * step's ref to an effect node, and play() looks up its assets before it touches the running
 * player, so a failed lookup changes nothing. Replacement, exit and the natural end of a one-shot
 * run go through dispose().
 */
#include "vesk/adventure/display/EffectPlayer.hpp"

#include "vesk/adventure/display/detail/FreeFromLayer.hpp"
#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/sound/AudioBackend.hpp"

namespace vesk::adventure::display {

EffectPlayer::EffectPlayer(IActorOwner& parent, scenario::PlayNode playNode,
                           std::shared_ptr<engine::DisplayObjectContainer> layer)
    : parent_(parent), playNode_(std::move(playNode)), layer_(layer)
{
    // Reads the member, because the playNode argument has already been moved from.
    effectNode_ = parent_.scenario().findEffectById(playNode_.ref);
    if (!effectNode_) {
        throw engine::Error("playタグのref属性が未定義のeffect idを参照しています: " + playNode_.ref);
    }
}

EffectPlayer::~EffectPlayer()
{
    dispose();
}

const std::string& EffectPlayer::id() const
{
    return effectNode_->id;
}

void EffectPlayer::play()
{
    std::shared_ptr<engine::Sound> sound;
    if (const auto soundNode = effectNode_->getSoundNode()) {
        sound = parent_.assets().getSound(soundNode->id);
        if (!sound) {
            throw engine::Error("effect SEがロードされていません:" + soundNode->id);
        }
    }
    const auto animation = effectNode_->getAnimationNode();
    if (!animation) {
        throw engine::Error("effectタグ(id=" + effectNode_->id + ")にanimationタグが含まれていません");
    }
    auto project = parent_.assets().getProject(animation->id);
    if (!project) {
        throw engine::Error("指定されたanimation(id=" + animation->id + ")はロードされていません: ");
    }
    // Frees the player of an earlier play(), so a repeated step leaves one animation on the layer.
    dispose();
    auto player =
        std::make_shared<sspjplayer::AnimePlayer>(std::move(project), parent_.services().animeContext());
    player->setTouchable(false);
    player->setIsRepeatMode(playNode_.loop);
    player->start({}, playNode_.anime);
    player->setX(static_cast<float>(playNode_.x));
    player->setY(static_cast<float>(playNode_.y));
    player_ = std::move(player);
    // A looping step registers no END handler and runs until something else calls dispose().
    if (!playNode_.loop) {
        endListener_ =
            player_->addEventListener(sspjplayer::AnimePlayer::END, [this](engine::Event&) { dispose(); });
    }
    // The layer is held weakly; if it is gone, the player is kept but shown nowhere.
    if (const auto layer = layer_.lock()) {
        layer->addChild(player_);
    }
    // The result is dropped, so dispose() ends the animation but not a sound already started.
    if (sound && parent_.services().audio) {
        (void)parent_.services().audio->play(std::move(sound));
    }
}

void EffectPlayer::exit(const scenario::ExitNode& /*exitNode*/)
{
    dispose();
}

void EffectPlayer::dispose()
{
    // The handle goes first, so freeing the player cannot re-enter dispose() through END.
    endListener_.reset();
    detail::freeFromLayer(player_);
}

} // namespace vesk::adventure::display
