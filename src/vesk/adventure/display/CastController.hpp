#pragma once
// One cast on stage: its sprite-animation player on the character layer, playing the step's
// anime and then its labels one range after another (the last one repeating in loop mode), with
// an optional black silhouette. "cue" changes what it plays; "exit" fades it out (at once) or,
// when silhouetted, hides it and frees it 0.2 s later. Nothing of a disposed cast calls back.

#include "vesk/adventure/display/IActorOwner.hpp"
#include "vesk/adventure/scenario/SceneItemNode.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "engine/display/ScheduleGroup.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class DisplayObjectContainer;
} // namespace vesk::engine

namespace vesk::sspjplayer {
class AnimePlayer;
} // namespace vesk::sspjplayer

namespace vesk::adventure::display {

class CastController {
public:
    static constexpr const char* FILTER_NONE = "none";
    static constexpr const char* FILTER_SILHOUETTE = "silhouette";
    static constexpr double SILHOUETTE_EXIT_DELAY = 0.2;

    // Throws when the ref names no cast or no loaded project, or the anime or a label is missing;
    // the layer is then left as it was. The owner must outlive the controller.
    CastController(IActorOwner& parent, scenario::EnterNode enterNode,
                   std::vector<std::string> usedAnimeNames,
                   std::shared_ptr<engine::DisplayObjectContainer> layer);
    CastController(const CastController&) = delete;
    CastController& operator=(const CastController&) = delete;
    ~CastController();

    void cue(const scenario::CueNode& cueNode);
    void exit(const scenario::ExitNode& exitNode);
    // Removes the player from its layer and frees it; a second call does nothing.
    void dispose();

    [[nodiscard]] const std::string& id() const { return id_; }
    // Null once disposed.
    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& player() const { return player_; }
    [[nodiscard]] bool isSilhouette() const { return filterName_.has_value(); }

private:
    void startLabels(const std::vector<std::string>& labels);
    void onEnd();
    void applyFilter(const std::string& name);
    void removeFilter();

    std::string id_;
    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    std::optional<scenario::EnterNode> enterNode_;
    std::optional<std::vector<std::string>> labels_;
    std::size_t labelIndex_ = 0;
    bool loop_ = false;
    std::optional<std::string> filterName_;
    engine::ScheduleGroup schedule_;
    engine::ListenerHandle endListener_;
};

} // namespace vesk::adventure::display
