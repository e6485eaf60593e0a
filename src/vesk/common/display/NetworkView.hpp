#pragma once
// The full-screen overlay above everything once boot has ended. It follows the command channel:
// while replies are awaited it darkens the screen slowly under a small loading picture and
// swallows every touch; on an error it shows the error picture at once, and a tap then sends the
// player back to the title; a server-maintenance reply also shows the server's message in an OK
// dialog whose closing ends the application.

#include "vesk/common/display/IAssets.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class Image;
class Juggler;
class Quad;
class Tween;
} // namespace vesk::engine

namespace vesk::data {
class Message;
} // namespace vesk::data

namespace vesk::common {

class OkDialog;

class NetworkView : public engine::DisplayObjectContainer {
public:
    static constexpr double MAX_ALPHA = 0.8;
    static constexpr double FADE_SECONDS = 3.0;
    static constexpr const char* LOADING_IMG = "NETWORK_VIEW_LOADING_IMG";
    static constexpr const char* ERROR_IMG = "NETWORK_VIEW_ERROR_IMG";
    static constexpr const char* MAINTENANCE_MESSAGE = "メンテナンス中です。";
    static constexpr float STAGE_WIDTH = 640;
    static constexpr float STAGE_HEIGHT = 1136;

    struct Context {
        // The command channel whose four events the overlay follows; must outlive the overlay.
        engine::EventDispatcher* channel = nullptr;
        // Runs the fade; must outlive the overlay.
        engine::Juggler* juggler = nullptr;
        // Finds the root frame above the overlay and starts its return to the title; false when
        // there is no root frame.
        std::function<bool(engine::DisplayObject& overlay)> returnToTitle;
        // The application's clean quit, after the maintenance notice closed.
        std::function<void()> quit;
        // Shows the maintenance notice as a pop-up; empty: the kit's pop-up manager, modal and centred.
        std::function<void(std::shared_ptr<OkDialog>)> addPopUp;
    };

    NetworkView(std::shared_ptr<IAssets> assets, Context context);
    ~NetworkView() override;

    // Queues the two packaged pictures under their asset names.
    static void enqueuePkgAssets(utils::IAssetManager& store);

    // Stops the fade, hides the overlay and leaves error mode.
    void clear();
    void dispose() override;

    [[nodiscard]] bool isErrorMode() const { return isErrorMode_; }
    // False once a tap started the return to the title.
    [[nodiscard]] bool followsTouches() const { return followsTouches_; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& loadingImage() const { return loading_; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& errorImage() const { return error_; }
    [[nodiscard]] const std::shared_ptr<OkDialog>& maintenanceDialog() const { return dialog_; }
    [[nodiscard]] bool fading() const;

private:
    void onCountChanged(int count);
    void onError(const std::shared_ptr<data::Message>& error);
    void onTouch(engine::Event& event);
    void showMaintenance(const std::string& message);
    void stopFade();
    void bringToTop();
    void showPicture(bool errorPicture);

    std::shared_ptr<IAssets> assets_;
    Context context_;
    std::shared_ptr<engine::Quad> shade_;
    std::shared_ptr<engine::Image> loading_;
    std::shared_ptr<engine::Image> error_;
    std::shared_ptr<engine::Tween> fade_;
    std::shared_ptr<OkDialog> dialog_;
    engine::ListenerGroup channelListeners_;
    engine::ListenerHandle touchListener_;
    engine::ListenerHandle dialogClosed_;
    bool isErrorMode_ = false;
    bool followsTouches_ = true;
};

} // namespace vesk::common
