#pragma once
// Base of every part player: the display container of one built part, with its frame tables, its
// priority and the hide state its children inherit.

#include "vesk/sspjplayer/data/FrameValueTable.hpp"
#include "vesk/sspjplayer/data/Part.hpp"
#include "vesk/sspjplayer/player/PartDrawState.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Matrix.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace vesk::sspjplayer {

class AnimePlayer;
class FrameAttributes;

class PartAnimePlayerBase : public engine::DisplayObjectContainer {
public:
    // `drawState` is the slot the animation player keeps for this part; without one the part
    // player keeps its own. The part's show flag is taken with the frame tables.
    PartAnimePlayerBase(std::shared_ptr<Part> part, AnimePlayer& rootPlayer,
                        PartAnimePlayerBase* parentPlayer,
                        std::shared_ptr<PartDrawState> drawState = nullptr);

    // The frame tables of the new animation; null when it lacks the part.
    virtual void resetAnime(std::shared_ptr<FrameAttributes> frameAttributes);
    virtual void draw(int t);
    virtual void rewind();
    [[nodiscard]] const std::string& partName() const;
    // Whether the parts below this one become its display children.
    [[nodiscard]] virtual bool hostsChildParts() const;
    void dispose() override;
    // Orders the display children: images, part players by priority, then the rest.
    virtual void sortChildParts();

    [[nodiscard]] const std::shared_ptr<Part>& part() const { return part_; }
    // Null once disposed, or when the player is gone.
    [[nodiscard]] AnimePlayer* rootPlayer() const;
    [[nodiscard]] std::shared_ptr<AnimePlayer> rootPlayerShared() const;
    [[nodiscard]] PartAnimePlayerBase* parentPlayer() const { return parentPlayer_; }
    [[nodiscard]] bool isDisposed() const { return isDisposed_; }
    [[nodiscard]] const std::shared_ptr<FrameAttributes>& frameAttr() const { return frameAttr_; }
    [[nodiscard]] int priority() const { return priority_; }
    [[nodiscard]] bool hideFlag() const { return state_->hideFlag; }
    [[nodiscard]] bool configHideFlag() const { return state_->configHideFlag; }
    [[nodiscard]] PartDrawState& drawState() const { return *state_; }

    // The part's own transform at frame t: turn by -ROTZ, scale along the parent's axes, move.
    [[nodiscard]] static engine::Matrix ownTransform(const FrameAttributes& attrs, int t, float scale = 1);

protected:
    // Whether the part is to be drawn: it shows and has frame tables.
    [[nodiscard]] bool drawable() const { return state_->drawable; }
    // The PRIO of the drawn frame; a change marks the root player's order dirty.
    void setPriority(int prio) { setPriority(*state_, prio); }
    // The same, with this player's draw state.
    void setPriority(const PartDrawState& s, int prio)
    {
        if (prio != s.priority) {
            changePriority(prio);
        }
    }
    void setHideFlag(bool v) { state_->hideFlag = v; }
    void setConfigHideFlag(bool v) { state_->configHideFlag = v; }

    // The kept moving values of frame t, read without going through the frame tables once
    // worked out. `s` is this player's draw state.
    [[nodiscard]] const FrameMotion& frameMotion(const PartDrawState& s, int t) const
    {
        if (static_cast<std::uint32_t>(t) < s.motionFrames) {
            const FrameMotion& kept = s.motionColumn[static_cast<std::size_t>(t) * s.motionStride];
            if (kept.step != FrameMotion::NOT_KEPT) {
                return kept;
            }
        }
        return workOutMotion(t);
    }
    [[nodiscard]] const FrameMotion& frameMotion(int t) const { return frameMotion(*state_, t); }

private:
    [[nodiscard]] const FrameMotion& workOutMotion(int t) const;
    void changePriority(int prio);

    // Held for the part player's life; what each frame reads of them is copied below.
    std::shared_ptr<Part> part_;
    std::shared_ptr<FrameAttributes> frameAttr_;
    std::shared_ptr<FrameValueTable> valueTable_;
    std::weak_ptr<AnimePlayer> rootWeak_;
    AnimePlayer* rootPlayer_;
    std::shared_ptr<PartDrawState> stateOwner_;
    PartDrawState* state_;
    PartAnimePlayerBase* parentPlayer_;
    // Also in the draw state; kept here for the orderings, which read every part.
    int priority_ = 0;
    bool isDisposed_ = false;
};

} // namespace vesk::sspjplayer
