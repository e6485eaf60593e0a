#pragma once
// The panel of the three volumes (voice, music, sound effects) over the VOLUME_SETTING project.
// `open` plays the designer's opening and then puts a live close button and three sliders in
// place of their pictures; releasing the music or effect slider applies that volume at once.
// `close` puts the pictures back, plays the closing, stores the volumes, dispatches "close" with
// the setting and removes and disposes the panel.

#include "vesk/model/data/Setting.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <array>
#include <functional>
#include <memory>

namespace vesk::engine {
class Button;
} // namespace vesk::engine

namespace vesk::sspjplayer {
class PartAnimePlayer;
class Project;
} // namespace vesk::sspjplayer

namespace vesk::common {

class SoundSlider;

class VolumeSettingDialog : public engine::DisplayObjectContainer {
public:
    static constexpr const char* CLOSE = "close";
    static constexpr const char* ANIME_PACK = "volume";
    static constexpr const char* ANIME_NAME = "volume";
    static constexpr const char* OPEN_LABEL = "adventure_volume_open";
    static constexpr const char* CLOSE_LABEL = "adventure_volume_close";
    static constexpr const char* CELL_MAP = "adventure_volume";
    static constexpr const char* CLOSE_PART = "close_btn";

    enum class Volume { Voice, Bgm, Se };

    struct Options {
        // The setting being edited, in place; none: the one in force in the sound manager.
        std::shared_ptr<model::Setting> setting;
        // Makes the setting the player's and stores it under "setting"; none stores nothing.
        std::function<void(const std::shared_ptr<model::Setting>&)> saveSetting;
        sspjplayer::AnimePlayerContext playerContext;
    };

    // Builds the touchable player on the anime "volume" of the pack "volume", paused on its first frame.
    VolumeSettingDialog(std::shared_ptr<sspjplayer::Project> project, Options options);
    ~VolumeSettingDialog() override;

    void open();
    void close();

    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& player() const { return player_; }
    [[nodiscard]] const std::shared_ptr<model::Setting>& setting() const { return setting_; }
    // Null until the opening has played.
    [[nodiscard]] const std::shared_ptr<engine::Button>& closeButton() const { return closeButton_; }
    [[nodiscard]] const std::shared_ptr<SoundSlider>& slider(Volume volume) const;

    void dispose() override;

private:
    struct Replacement {
        std::shared_ptr<sspjplayer::PartAnimePlayer> part;
        std::size_t index = 0;
        std::shared_ptr<engine::DisplayObject> control;
    };

    void installControls();
    void installCloseButton();
    void installSlider(Volume volume);
    // Takes the part out of the player, keeping it, and puts the control on top in its place.
    void replacePart(Replacement& replacement, const std::shared_ptr<engine::DisplayObject>& control);
    void restoreParts();
    void onCloseTriggered();
    void onSliderReleased(Volume volume);
    void onClosed();
    [[nodiscard]] std::shared_ptr<sspjplayer::PartAnimePlayer> requirePart(const std::string& name) const;

    std::shared_ptr<sspjplayer::Project> project_;
    std::shared_ptr<model::Setting> setting_;
    std::function<void(const std::shared_ptr<model::Setting>&)> saveSetting_;
    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    std::shared_ptr<engine::Button> closeButton_;
    std::array<std::shared_ptr<SoundSlider>, 3> sliders_;
    Replacement closeReplacement_;
    std::array<Replacement, 3> sliderReplacements_;
    engine::ListenerHandle endListener_;
    engine::ListenerHandle closeListener_;
    std::array<engine::ListenerHandle, 3> sliderListeners_;
    bool closing_ = false;
};

} // namespace vesk::common
