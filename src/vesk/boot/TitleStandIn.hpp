#pragma once
// The title step of the boot until the title screen and the sign-up exist: the title picture, and
// a tap that starts the game through the command channel and reports "close" (a known player) or
// "ACCEPT" (a new one, who then goes through the sign-up). The sign-up stand-in accepts at once.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::common {
class IAssets;
}

namespace vesk::utils {
class IAssetManager;
}

namespace vesk::sspjplayer {
class SspjLoaderManager;
}

namespace vesk::boot {

class TitleScreen : public engine::DisplayObjectContainer {
public:
    static constexpr const char* CLOSE = "close";
    static constexpr const char* ACCEPT = "ACCEPT";
    static constexpr const char* TITLE_IMAGE = "TITLE_IMAGE";
    static constexpr const char* TITLE_IMAGE_FILE = "ui/top/image/top.jpg";
    static constexpr const char* NO_SERVER_MESSAGE = "サーバーと通信できません";
    static constexpr const char* HANDSHAKE_ERROR_MESSAGE = "初期通信エラー";

    // Starts the game and calls back once: true for a known player, false for a new one. A
    // connection failure ends in the error alert instead.
    using GameStart = std::function<void(std::function<void(bool known)>)>;
    // Replaces the game start through the hub's channel; empty restores it.
    static void setGameStart(GameStart start);

    explicit TitleScreen(const std::shared_ptr<common::IAssets>& assets);
    ~TitleScreen() override;

    static void enqueueAssets(utils::IAssetManager& assets);
    static void enqueueSspjs(sspjplayer::SspjLoaderManager& manager);

    // What a tap does; a second tap while the game starts does nothing.
    void tap();

private:
    void onGameStarted(bool known);

    engine::ListenerHandle touch_;
    bool starting_ = false;
    std::shared_ptr<TitleScreen*> self_ = std::make_shared<TitleScreen*>(this);
};

// Opens the sign-up form with no data; calls back once the game start is accepted.
void openSignUp(engine::DisplayObjectContainer& parent, std::function<void()> onAccepted);

} // namespace vesk::boot
