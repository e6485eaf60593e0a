#pragma once
// A walking avatar of the story stage with an emotion effect above it: the face label picks the
// effect ("surpris" plays once; "despair", "anger", "impatience" and "love" repeat; any other
// face hides it), and the effect is hidden while the avatar walks.

#include "vesk/common/avatar/Walker.hpp"

#include <memory>
#include <string>

namespace vesk::adventure::display {

class WalkerWithEffect : public common::Walker {
public:
    static constexpr const char* ANIME_NAME = "avatar_effect_story";

    // Without an effect project the avatar shows no effect.
    WalkerWithEffect(std::shared_ptr<sspjplayer::Project> avatarProject,
                     std::shared_ptr<sspjplayer::Project> effectProject,
                     const sspjplayer::AnimePlayerContext& context, bool touchable = false);

    void pause() override;
    void resume() override;
    void dispose() override;

    // Null without an effect project, or once disposed.
    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& effect() const { return effect_; }

protected:
    void onStartWaking() override;
    void onFaceChanged(const std::string& label) override;

private:
    void hideEffect();

    std::shared_ptr<sspjplayer::AnimePlayer> effect_;
};

} // namespace vesk::adventure::display
