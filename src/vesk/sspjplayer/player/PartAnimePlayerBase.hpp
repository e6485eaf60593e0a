#pragma once
// Base of every part player: the display container of one built part, with its frame tables, its
// priority and the hide state its children inherit.

#include "vesk/sspjplayer/data/FrameValueTable.hpp"
#include "vesk/sspjplayer/data/Part.hpp"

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
    PartAnimePlayerBase(std::shared_ptr<Part> part, AnimePlayer& rootPlayer,
                        PartAnimePlayerBase* parentPlayer);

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
    [[nodiscard]] bool hideFlag() const { return hideFlag_; }
    [[nodiscard]] bool configHideFlag() const { return configHideFlag_; }

    // The part's own transform at frame t: turn by -ROTZ, scale along the parent's axes, move.
    [[nodiscard]] static engine::Matrix ownTransform(const FrameAttributes& attrs, int t, float scale = 1);

protected:
    // Whether the part is to be drawn: it shows and has frame tables.
    [[nodiscard]] bool drawable() const { return partRaw_ != nullptr && partRaw_->show() && frameAttrRaw_; }
    // The PRIO of the drawn frame; a change marks the root player's order dirty.
    void setPriority(int prio)
    {
        if (prio != priority_) {
            changePriority(prio);
        }
    }
    void setHideFlag(bool v) { hideFlag_ = v; }
    void setConfigHideFlag(bool v) { configHideFlag_ = v; }

    // The kept moving values of frame t, read without going through the frame tables once
    // worked out.
    [[nodiscard]] const FrameMotion& frameMotion(int t) const
    {
        if (static_cast<std::uint32_t>(t) < motionFrames_) {
            const FrameMotion& kept = motionColumn_[static_cast<std::size_t>(t) * motionStride_];
            if (kept.step != FrameMotion::NOT_KEPT) {
                return kept;
            }
        }
        return workOutMotion(t);
    }

private:
    [[nodiscard]] const FrameMotion& workOutMotion(int t) const;
    void changePriority(int prio);

    // Held for the part player's life; what each frame reads of them is copied below.
    std::shared_ptr<Part> part_;
    std::shared_ptr<FrameAttributes> frameAttr_;
    std::shared_ptr<FrameValueTable> valueTable_;
    std::weak_ptr<AnimePlayer> rootWeak_;
    AnimePlayer* rootPlayer_;
    // What every drawn frame reads, together and last, next to what a subclass reads.
    const Part* partRaw_;
    const FrameAttributes* frameAttrRaw_ = nullptr;
    // Frame 0 of the part's column of the kept values, the slots from one frame to the next,
    // and the frames (0 without a column).
    const FrameMotion* motionColumn_ = nullptr;
    std::uint32_t motionStride_ = 0;
    std::uint32_t motionFrames_ = 0;
    PartAnimePlayerBase* parentPlayer_;
    int priority_ = 0;
    bool isDisposed_ = false;
    bool hideFlag_ = false;
    bool configHideFlag_ = false;
};

} // namespace vesk::sspjplayer
