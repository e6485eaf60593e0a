/*
 * Runs a nested animation player as the content of one part. The constructor starts it with auto
 * play off; each draw then applies the frame's visibility, alpha and matrix, passes on a newly
 * reached IPRM key, and finally makes sure the nested player is playing. That order lets loop and
 * label settings take effect before playback begins.
 */
#include "vesk/sspjplayer/player/InstanceAnimePlayer.hpp"

#include "vesk/sspjplayer/data/FrameAttributes.hpp"
#include "vesk/sspjplayer/data/Part.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/app/Error.hpp"

namespace vesk::sspjplayer {

InstanceAnimePlayer::InstanceAnimePlayer(std::shared_ptr<Part> part, AnimePlayer& rootPlayer,
                                         PartAnimePlayerBase* parentPlayer)
    : PartAnimePlayerBase(std::move(part), rootPlayer, parentPlayer)
{
    if (!this->part() || this->part()->partType() != PartType::Instance) {
        throw engine::Error("partType mismatch");
    }
    setTouchGroup(true);
    setTouchable(true);
    animePlayer_ = std::make_shared<AnimePlayer>(rootPlayer.project(), rootPlayer.context(),
                                                 rootPlayer.touchable(), rootPlayer.debug());
    // Both modes are set before start, so the nested animation does not begin by itself or repeat
    // until draw has looked at the IPRM keys.
    animePlayer_->setIsAutoPlay(false);
    animePlayer_->setIsRepeatMode(false);
    addChild(animePlayer_);
    animePlayer_->start(this->part()->refAnimePack().value_or(""), this->part()->refAnime().value_or(""));
}

void InstanceAnimePlayer::draw(int t)
{
    if (isDisposed() || !drawable()) {
        return;
    }
    const FrameAttributes& attrs = *frameAttr();
    const FrameValues values = attrs.valuesAt(t);
    setPriority(values.priority);
    setVisible(!values.hidden);
    setAlpha(values.alpha);
    if (attrs.hasAttr(AttributeKind::IPRM)) {
        const Attribute* track = attrs.attribute(AttributeKind::IPRM);
        const Instance* param = track != nullptr ? track->findLeft<Instance>(t) : nullptr;
        // Keys are compared by address, so each is applied once when reached. Applying it on every
        // frame would keep setting the loop count again.
        if (param != nullptr && param != lastInstanceAttr_) {
            lastInstanceAttr_ = param;
            applyInstanceParam(*param);
            // dispose clears animePlayer_, which is used below, so drawing must stop here.
            if (isDisposed()) {
                return;
            }
        }
    }
    engine::Matrix m = values.transform;
    if (PartAnimePlayerBase* parent = parentPlayer()) {
        m = parent->transformationMatrix() * m;
    }
    setTransformationMatrix(m);
    animePlayer_->ensurePlay();
}

void InstanceAnimePlayer::applyInstanceParam(const Instance& param)
{
    // Infinity wins over the count and is passed as -1. A loopNum of 3 repeats with 3, while 0 or
    // less turns repeating off.
    if (param.infinity) {
        animePlayer_->setIsRepeatMode(true);
        animePlayer_->setLoopNum(-1);
    } else if (param.loopNum > 0) {
        animePlayer_->setIsRepeatMode(true);
        animePlayer_->setLoopNum(param.loopNum);
    } else {
        animePlayer_->setIsRepeatMode(false);
        animePlayer_->setLoopNum(0);
    }
    if (!param.startLabel.empty() && !param.endLabel.empty()) {
        animePlayer_->repeatLabel2Label(param.startLabel, param.startOffset, param.endLabel, param.endOffset);
    }
}

void InstanceAnimePlayer::rewind()
{
    // Forgetting the key makes the next draw apply it again, even if it is the same one.
    lastInstanceAttr_ = nullptr;
}

void InstanceAnimePlayer::dispose()
{
    if (isDisposed()) {
        return;
    }
    PartAnimePlayerBase::dispose();
    if (animePlayer_) {
        animePlayer_->dispose();
        animePlayer_.reset();
    }
}

} // namespace vesk::sspjplayer
