#pragma once
// Base of every part player: the display container of one built part, with its frame tables, its
// priority and the hide state its children inherit.

#include "vesk/sspjplayer/data/FrameValueTable.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Matrix.hpp"

#include <memory>
#include <string>

namespace vesk::sspjplayer {

class AnimePlayer;
class FrameAttributes;
class Part;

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
    // The PRIO of the drawn frame; a change marks the root player's order dirty.
    void setPriority(int prio);
    void setHideFlag(bool v) { hideFlag_ = v; }
    void setConfigHideFlag(bool v) { configHideFlag_ = v; }

    // The kept values of frame t, read without going through the frame tables once worked out.
    [[nodiscard]] const FrameValues& frameValues(int t) const
    {
        if (const FrameValues* kept = valueTable_ ? valueTable_->baked(t, valueColumn_) : nullptr) {
            return *kept;
        }
        return workOutFrameValues(t);
    }

private:
    [[nodiscard]] const FrameValues& workOutFrameValues(int t) const;

    // What every drawn frame reads comes first, together.
    std::shared_ptr<Part> part_;
    std::shared_ptr<FrameAttributes> frameAttr_;
    std::shared_ptr<FrameValueTable> valueTable_;
    std::size_t valueColumn_ = 0;
    PartAnimePlayerBase* parentPlayer_;
    int priority_ = 0;
    bool isDisposed_ = false;
    bool hideFlag_ = false;
    bool configHideFlag_ = false;
    std::weak_ptr<AnimePlayer> rootWeak_;
    AnimePlayer* rootPlayer_;
};

} // namespace vesk::sspjplayer
