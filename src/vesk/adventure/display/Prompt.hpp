#pragma once
// The story HUD's mark that the reader may go on: the repeating anime "adventure_mark" of the HUD
// project, shown and played while nothing types or fades, with one saved visibility for the times
// the text is hidden.

#include "engine/display/DisplayObjectContainer.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include <memory>

namespace vesk::adventure::display {

class Prompt : public engine::DisplayObjectContainer {
public:
    static constexpr const char* ANIME_NAME = "adventure_mark";

    Prompt(std::shared_ptr<sspjplayer::Project> project, const sspjplayer::AnimePlayerContext& context);

    // Builds the player in repeat mode, not playing.
    void initialize();
    void start();
    void stop();
    void pushVisibility(bool visible);
    void popVisibility();
    void dispose() override;

    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& player() const { return player_; }

private:
    std::shared_ptr<sspjplayer::Project> project_;
    sspjplayer::AnimePlayerContext context_;
    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    bool savedVisibility_ = true;
};

} // namespace vesk::adventure::display
