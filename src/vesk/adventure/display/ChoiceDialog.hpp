#pragma once
// The choice of a scene without locked options: up to six animated buttons of the HUD's project,
// one per option, labelled with its text. The first tap takes the choice: the decide sound plays,
// the buttons close, then SELECTED carries the chosen option and the dialog removes itself.

#include "vesk/adventure/scenario/JumpNode.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <array>
#include <string>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::sspjplayer {
class Project;
} // namespace vesk::sspjplayer

namespace vesk::adventure::display {

class ChoiceDialog : public engine::DisplayObjectContainer {
public:
    static constexpr const char* SELECTED = "selected";
    static constexpr const char* ANIME_NAME = "adventure";
    static constexpr const char* OPEN_LABEL = "adventure_select_open";
    static constexpr const char* CLOSE_LABEL = "adventure_select_close";
    static constexpr std::array<const char*, 6> BUTTON_NAMES = {"adventure_select",   "adventure_select_1",
                                                                "adventure_select_2", "adventure_select_3",
                                                                "adventure_select_4", "adventure_select_5"};

    // ArgumentError without a message for no project, no options or more than six.
    ChoiceDialog(std::shared_ptr<sspjplayer::Project> project, std::vector<scenario::OptionNode> options,
                 sspjplayer::AnimePlayerContext context);
    ~ChoiceDialog() override;

    // After the dialog was added as a pop-up: the buttons open.
    void show();

    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& player() const { return player_; }
    [[nodiscard]] const std::optional<scenario::OptionNode>& chosen() const { return chosen_; }

    void dispose() override;

private:
    void onButtonTriggered(const std::string& partName);
    void onClosed();

    std::shared_ptr<sspjplayer::Project> project_;
    std::vector<scenario::OptionNode> options_;
    sspjplayer::AnimePlayerContext context_;
    std::optional<scenario::OptionNode> chosen_;
    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    engine::ListenerHandle triggered_;
};

} // namespace vesk::adventure::display
