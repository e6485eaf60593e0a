#include "vesk/sspjplayer/player/PartAnimePlayerBase.hpp"

#include "vesk/sspjplayer/data/FrameAttributes.hpp"
#include "vesk/sspjplayer/data/Part.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/Image.hpp"

#include <cmath>
#include <numbers>

namespace vesk::sspjplayer {

namespace {

// 0 images, 1 part players, 2 everything else.
int childRank(const engine::DisplayObject& o)
{
    if (dynamic_cast<const engine::Image*>(&o) != nullptr) {
        return 0;
    }
    return dynamic_cast<const PartAnimePlayerBase*>(&o) != nullptr ? 1 : 2;
}

} // namespace

PartAnimePlayerBase::PartAnimePlayerBase(std::shared_ptr<Part> part, AnimePlayer& rootPlayer,
                                         PartAnimePlayerBase* parentPlayer)
    : part_(std::move(part)),
      rootWeak_(std::static_pointer_cast<AnimePlayer>(rootPlayer.weak_from_this().lock())),
      rootPlayer_(&rootPlayer), parentPlayer_(parentPlayer)
{
}

void PartAnimePlayerBase::resetAnime(std::shared_ptr<FrameAttributes> frameAttributes)
{
    frameAttr_ = std::move(frameAttributes);
}

void PartAnimePlayerBase::draw(int /*t*/) {}

void PartAnimePlayerBase::rewind() {}

const std::string& PartAnimePlayerBase::partName() const
{
    static const std::string none;
    return part_ ? part_->name() : none;
}

bool PartAnimePlayerBase::hostsChildParts() const
{
    return parentPlayer_ != nullptr && parentPlayer_->hostsChildParts();
}

AnimePlayer* PartAnimePlayerBase::rootPlayer() const
{
    return isDisposed_ || rootWeak_.expired() ? nullptr : rootPlayer_;
}

std::shared_ptr<AnimePlayer> PartAnimePlayerBase::rootPlayerShared() const
{
    return isDisposed_ ? nullptr : rootWeak_.lock();
}

void PartAnimePlayerBase::dispose()
{
    if (isDisposed_) {
        return;
    }
    isDisposed_ = true;
    removeChildren(true);
    part_.reset();
    if (frameAttr_) {
        frameAttr_->dispose();
        frameAttr_.reset();
    }
    parentPlayer_ = nullptr;
    rootPlayer_ = nullptr;
    rootWeak_.reset();
    DisplayObjectContainer::dispose();
}

void PartAnimePlayerBase::sortChildParts()
{
    if (!hostsChildParts()) {
        return;
    }
    sortChildren([](const engine::DisplayObject& a, const engine::DisplayObject& b) {
        const int ra = childRank(a);
        const int rb = childRank(b);
        if (ra != rb) {
            return ra < rb;
        }
        if (ra == 1) {
            return static_cast<const PartAnimePlayerBase&>(a).priority() <
                   static_cast<const PartAnimePlayerBase&>(b).priority();
        }
        return false;
    });
}

void PartAnimePlayerBase::updatePriority(int t)
{
    const int prio = frameAttr_->getAttrInt(AttributeKind::PRIO, t, 0);
    if (prio != priority_) {
        priority_ = prio;
        if (AnimePlayer* root = rootPlayer()) {
            root->setPartOrderDirtyFlag(true);
        }
    }
}

engine::Matrix PartAnimePlayerBase::ownTransform(const FrameAttributes& attrs, int t, float scale)
{
    const double theta = -attrs.getNumberAt(AttributeKind::ROTZ, t, 0) * std::numbers::pi / 180.0;
    const double sx = attrs.getNumberAt(AttributeKind::SCLX, t, 1) * scale;
    const double sy = attrs.getNumberAt(AttributeKind::SCLY, t, 1) * scale;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return {static_cast<float>(sx * c),
            static_cast<float>(sy * s),
            static_cast<float>(-sx * s),
            static_cast<float>(sy * c),
            static_cast<float>(attrs.getNumberAt(AttributeKind::POSX, t, 0)),
            static_cast<float>(-attrs.getNumberAt(AttributeKind::POSY, t, 0))};
}

} // namespace vesk::sspjplayer
