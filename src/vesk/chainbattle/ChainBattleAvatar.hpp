#pragma once
// One party member's figure in the side-view battle: its dressed avatar, a colour badge that also
// marks the leader, and the poses the scene asks for (walk-in, wait, attack, damage, death, joy).

#include "vesk/chainbattle/util/FigurePlayer.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class MovieClip;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class ChainBattleCharacterBean;
class ChainBattleSspjProjectsBean;

class ChainBattleAvatar : public engine::DisplayObjectContainer {
public:
    using Bundle = std::shared_ptr<const engine::TimelineBundle>;

    static constexpr const char* ANIMATION = "avatar_party";
    static constexpr std::int32_t ASSIST_KEY = 100;
    static constexpr double WALK_IN = 400;
    static constexpr double WALK_SECONDS = 2;

    // The poses by label; "{0}" is the colour code "01" to "06".
    [[nodiscard]] static const PoseTable& poses();
    // "Leader" or "Chara" and the colour word; empty for a character without a colour.
    [[nodiscard]] static std::string badgeName(std::int32_t charId, bool isLeader);

    ChainBattleAvatar(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                      std::shared_ptr<ChainBattleCharacterBean> member, const FigureContext& context);
    ~ChainBattleAvatar() override;

    void walk();
    void wait();
    void happy();
    void damage();
    void dead();
    // The attack range, its effect and the member's attack sound; then the waiting pose.
    void attack();
    // Walks in from 400 units to the right in 2 s, then waits.
    void start();
    void stop();

    [[nodiscard]] const ChainBattleCharacterBean& characterBean() const { return *_characterBean; }
    [[nodiscard]] const FigurePlayer& figure() const { return figure_; }
    void dispose() override;

private:
    [[nodiscard]] std::string colourCode() const;

    std::shared_ptr<ChainBattleCharacterBean> _characterBean;
    std::shared_ptr<sspjplayer::Project> _effectProject;
    FigureContext context_;
    FigurePlayer figure_;
};

} // namespace vesk::chainbattle
