#pragma once
// Base of every part player: the display container of one built part, with its frame tables, its
// priority and the hide state its children inherit.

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
    // PRIO at t; a change marks the root player's order dirty.
    void updatePriority(int t);
    void setHideFlag(bool v) { hideFlag_ = v; }
    void setConfigHideFlag(bool v) { configHideFlag_ = v; }

private:
    std::shared_ptr<Part> part_;
    std::weak_ptr<AnimePlayer> rootWeak_;
    AnimePlayer* rootPlayer_;
    PartAnimePlayerBase* parentPlayer_;
    bool isDisposed_ = false;
    std::shared_ptr<FrameAttributes> frameAttr_;
    int priority_ = 0;
    bool hideFlag_ = false;
    bool configHideFlag_ = false;
};

} // namespace vesk::sspjplayer
