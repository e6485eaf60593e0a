#pragma once
// The reading HUD over the story stage: the speaker's name, the paragraph's text typed out, the
// mark that the reader may go on, and the HUD animation with the menu of the reader's switches
// (read-skip, automatic play) and the requests for the volume panel, the back-log and home. Taps
// become "next"; everything else is reported by events. It takes no input until its opening has
// played, and its listeners and typing go with it.

#include "vesk/adventure/model/AdvSetting.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartConfig.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "engine/ui/LayoutGroup.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class ScrollText;
class TextField;
} // namespace vesk::engine

namespace vesk::adventure::display {

class ProgressiveText;
class Prompt;

class UIFrame : public engine::LayoutGroup {
public:
    static constexpr const char* INITIALIZED = "initialized";
    static constexpr const char* NEXT = "next";
    static constexpr const char* MENU_OPEN = "menuOpen";
    static constexpr const char* MENU_CLOSE = "menuClose";
    static constexpr const char* SOUND_BUTTON = "soundButton";
    static constexpr const char* LOG_BUTTON = "logButton";
    static constexpr const char* AUTO_BUTTON = "autoButton";
    static constexpr const char* HOME_BUTTON = "homeButton";

    static constexpr const char* ANIME_NAME = "adventure";
    static constexpr const char* DIALOGUE_PART = "adventure_dialogue";
    static constexpr const char* MENU_PART = "adventure_menu";
    static constexpr const char* CLOSE_PART = "adventure_close";
    static constexpr const char* SKIP_PART = "adventure_skip";
    static constexpr const char* VOLUME_PART = "adventure_volume";
    static constexpr const char* HISTORY_PART = "adventure_history";
    static constexpr const char* AUTOMATIC_PART = "adventure_automatic";
    static constexpr const char* HOME_PART = "adventure_home";
    static constexpr const char* SKIP_CHECK_PART = "adventure_volume_off";
    static constexpr const char* SKIP_CHECKED_CELL = "adventure_volume_on";

    static constexpr const char* START_LABEL = "start";
    static constexpr const char* NORMAL_LABEL = "adventure_normal";
    static constexpr const char* MENU_OPEN_LABEL = "menu_open";
    static constexpr const char* MENU_CLOSE_LABEL = "menu_close";

    static constexpr const char* AUTO_PLAY_STARTED = "「自動再生」開始";
    static constexpr const char* AUTO_PLAY_ENDED = "「自動再生」終了";

    struct Options {
        sspjplayer::AnimePlayerContext context;
        // Whether the scene now playing was read before; read-skip applies only then.
        std::function<bool()> isCurrentSceneAlreadyRead;
        // Hides the home button.
        bool disableExitButton = false;
        // The device system (DeviceUtil's osType): 3, Android, hides the back-log button.
        int osType = 0;
    };

    // The setting is the screen's own, shared so that both see the same switches.
    UIFrame(std::shared_ptr<sspjplayer::Project> project, std::shared_ptr<model::AdvSetting> setting,
            Options options);
    ~UIFrame() override;

    [[nodiscard]] const std::string& speakerName() const;
    void setSpeakerName(const std::string& name);
    // The paragraph's text: typed out, or put in at once under read-skip in a read scene.
    void setLogText(const std::string& text);
    void setLogTextVisible(bool visible);
    // Sets the dialogue frame's visibility and draws the HUD animation's frame again.
    void redraw(bool visible);
    // The number of transitions running on the stage.
    void onTransitionChange(int count);

    [[nodiscard]] const std::shared_ptr<Prompt>& prompt() const { return prompt_; }
    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& animePlayer() const { return player_; }
    [[nodiscard]] const std::shared_ptr<engine::ScrollText>& textBox() const { return textBox_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& speakerField() const { return speakerField_; }
    [[nodiscard]] ProgressiveText* progressiveText() const { return progressiveText_.get(); }
    [[nodiscard]] bool isMenuOpen() const { return isMenuOpen_; }
    [[nodiscard]] bool isTextAnimating() const { return isTextAnimating_; }
    [[nodiscard]] bool isTransitionAnimating() const { return isTransitionAnimating_; }
    [[nodiscard]] bool initialized() const { return listening_; }

    void dispose() override;

protected:
    void initialize() override;

private:
    [[nodiscard]] std::shared_ptr<sspjplayer::PartConfigTable> partTable() const;
    void onInitialAnimationEnd();
    void onButtonTriggered(const std::string& partName);
    void onCheckBoxChanged(const std::string& partName, bool checked);
    void onPartTouched(const std::string& partName);
    void onTextBoxTouched(engine::Event& event);
    void onTouch(engine::Event& event);
    void openMenu();
    void closeMenu();
    void flipSkipCheckBox();
    void showNotice(const std::string& text);
    void refreshPrompt();

    std::shared_ptr<sspjplayer::Project> project_;
    std::shared_ptr<model::AdvSetting> setting_;
    Options options_;
    std::shared_ptr<sspjplayer::PartConfigTable> parts_;
    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    std::shared_ptr<engine::TextField> speakerField_;
    std::shared_ptr<engine::ScrollText> textBox_;
    std::unique_ptr<ProgressiveText> progressiveText_;
    std::shared_ptr<Prompt> prompt_;
    bool isMenuOpen_ = false;
    bool isTextAnimating_ = false;
    bool isTransitionAnimating_ = false;
    bool listening_ = false;
    engine::ListenerGroup listeners_;
};

} // namespace vesk::adventure::display
