#pragma once
// The control player of every sprite-animation based control: a touchable `AnimePlayer` that
// reads the control's part table in place, so a setting changed on the control reaches the part
// players that were built from it.

#include "vesk/common/display/IControlPlayer.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include <memory>

namespace vesk::common {

class AnimeControlPlayer : public IControlPlayer {
public:
    AnimeControlPlayer(std::shared_ptr<sspjplayer::Project> project,
                       const sspjplayer::AnimePlayerContext& context);

    // The maker to install in the control services: one player per control.
    [[nodiscard]] static ControlPlayerFactory factory(const sspjplayer::AnimePlayerContext& context);

    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& animePlayer() const { return player_; }

    [[nodiscard]] std::shared_ptr<engine::DisplayObject> display() override;
    void setParts(std::shared_ptr<ControlPartTable> parts) override;
    void start(const std::string& animePackName, const std::string& animeName) override;
    void setIsAutoPlay(bool autoPlay) override;
    void setIsRepeatMode(bool repeat) override;
    void play() override;
    void pause() override;
    [[nodiscard]] bool isPlaying() const override;
    void playLabel(const std::string& label, EndCallback callback) override;
    void playLabel2Label(const std::string& startLabel, const std::string& endLabel, EndCallback callback,
                         int startOffset, int endOffset) override;
    void layoutAtCenter() override;
    [[nodiscard]] engine::ListenerHandle
    onPartTriggered(std::function<void(const std::string&)> handler) override;
    void dispose() override;

private:
    // The player's view of the control's table: each record points into the table it came from.
    void shareParts();

    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    std::shared_ptr<ControlPartTable> parts_;
};

} // namespace vesk::common
