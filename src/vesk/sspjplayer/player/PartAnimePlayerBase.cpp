/*
 * Keeps what part players share: the frame tables of the current animation, the priority and a
 * draw state slot that mirrors what drawing reads. The constructor clears the slot and resetAnime
 * points it into the value table; frameMotion reads from there and falls back to workOutMotion for
 * a frame that is out of range or not kept yet. After dispose the slot is empty and rootPlayer
 * gives null.
 */
#include "vesk/sspjplayer/player/PartAnimePlayerBase.hpp"

#include "vesk/sspjplayer/data/FrameAttributes.hpp"
#include "vesk/sspjplayer/data/Part.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/Image.hpp"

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

// The root player must already be held by a shared_ptr: otherwise the lock gives null, rootWeak_
// stays expired and rootPlayer() returns null from the start.
PartAnimePlayerBase::PartAnimePlayerBase(std::shared_ptr<Part> part, AnimePlayer& rootPlayer,
                                         PartAnimePlayerBase* parentPlayer,
                                         std::shared_ptr<PartDrawState> drawState)
    : part_(std::move(part)),
      rootWeak_(std::static_pointer_cast<AnimePlayer>(rootPlayer.weak_from_this().lock())),
      rootPlayer_(&rootPlayer),
      stateOwner_(drawState ? std::move(drawState) : std::make_shared<PartDrawState>()),
      state_(stateOwner_.get()), parentPlayer_(parentPlayer)
{
    *state_ = PartDrawState{};
    state_->player = this;
}

void PartAnimePlayerBase::resetAnime(std::shared_ptr<FrameAttributes> frameAttributes)
{
    frameAttr_ = std::move(frameAttributes);
    valueTable_ = frameAttr_ ? frameAttr_->valueTable() : nullptr;
    PartDrawState& s = *state_;
    // Null tables leave the part undrawable with zero motion frames. frameMotion would then reach
    // workOutMotion, which dereferences frameAttr_, so check drawable() first.
    s.drawable = part_ && part_->show() && frameAttr_;
    s.motionColumn = valueTable_ ? valueTable_->column(frameAttr_->valueColumn()) : nullptr;
    // Frames of one part lie a whole table row apart: with 5 columns, frame 3 is 15 entries after
    // the column's start.
    s.motionStride = s.motionColumn ? static_cast<std::uint32_t>(valueTable_->columns()) : 0;
    s.motionFrames = s.motionColumn ? static_cast<std::uint32_t>(valueTable_->frameCount()) : 0;
}

const FrameMotion& PartAnimePlayerBase::workOutMotion(int t) const
{
    return frameAttr_->motionAt(t);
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
    // The raw pointer is only usable while the weak one has not expired.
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
    // Set before the children go, so rootPlayer() already answers null during the teardown.
    isDisposed_ = true;
    PartDrawState& s = *state_;
    s.disposed = true;
    s.drawable = false;
    removeChildren(true);
    part_.reset();
    if (frameAttr_) {
        frameAttr_->dispose();
        frameAttr_.reset();
    }
    valueTable_.reset();
    // This pointed into the value table released above.
    s.motionColumn = nullptr;
    s.motionStride = 0;
    s.motionFrames = 0;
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
    sortChildrenBy([](const engine::DisplayObject& a, const engine::DisplayObject& b) {
        const int ra = childRank(a);
        const int rb = childRank(b);
        if (ra != rb) {
            return ra < rb;
        }
        // Rank 1 means childRank's cast succeeded, so the static casts hold. Priority 2 sorts
        // before 5.
        if (ra == 1) {
            return static_cast<const PartAnimePlayerBase&>(a).priority() <
                   static_cast<const PartAnimePlayerBase&>(b).priority();
        }
        return false;
    });
}

void PartAnimePlayerBase::changePriority(int prio)
{
    // Both copies change before the root player is told, so it reads the new value from either.
    priority_ = prio;
    state_->priority = prio;
    if (AnimePlayer* root = rootPlayer()) {
        root->priorityChanged(*this);
    }
}

engine::Matrix PartAnimePlayerBase::ownTransform(const FrameAttributes& attrs, int t, float scale)
{
    return attrs.transformAt(t, scale);
}

} // namespace vesk::sspjplayer
