#pragma once
// The persistent frame above the screens once boot has ended: a status header (rank, experience
// meter, stamina text, meter and recovery countdown, gold and Jewel counts), a footer menu of six
// destinations and the news ticker just above the footer. The header is redrawn from the hub's
// current status on every change, and a one-second countdown shows the time until stamina is
// full and asks the server for a fresh status each time another stamina point is due.

#include "vesk/common/display/IAssets.hpp"
#include "vesk/sspjplayer/player/PartConfig.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"
#include "engine/display/ScheduleGroup.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vesk::engine {
class DelayedCall;
class Juggler;
class Quad;
class Renderer;
class TextField;
} // namespace vesk::engine

namespace vesk::model {
class Profile;
class UserStatus;
} // namespace vesk::model

namespace vesk::sspjplayer {
class AnimePlayer;
class PartAnimePlayerBase;
class SspjLoaderManager;
} // namespace vesk::sspjplayer

namespace vesk::common {

class Marquee;

class CommonUIFrame : public engine::DisplayObjectContainer {
public:
    static constexpr const char* HOME = "home";
    static constexpr const char* STORY = "story";
    static constexpr const char* QUEST = "quest";
    static constexpr const char* GACHA = "gacha";
    static constexpr const char* SHOP = "shop";
    static constexpr const char* CLOSET = "closet";
    // Dispatched (not bubbling) with the destination id as data.
    static constexpr const char* TRIGGERED = "triggered";
    static constexpr const char* BACKGROUND_ANIMATION_SUSPEND = "backgroundAnimationSuspend";
    static constexpr const char* BACKGROUND_ANIMATION_RESUME = "backgroundAnimationResume";
    static constexpr const char* USER_STATUS_UPDATED = "USER_STATUS_UPDATED";
    static constexpr float MARQUEE_Y = 976;
    static constexpr double NEVER = std::numeric_limits<double>::max();

    // What the frame reads and calls of the hub and the root frame.
    struct Context {
        // Runs the player, the countdown and the ticker; must outlive the frame.
        engine::Juggler* juggler = nullptr;
        // Draws generated control textures; may be null.
        engine::Renderer* renderer = nullptr;
        std::function<std::shared_ptr<model::UserStatus>()> currentStatus;
        std::function<std::shared_ptr<model::Profile>()> currentUser;
        // Dispatcher of "USER_STATUS_UPDATED"; must outlive the frame or be null.
        engine::EventDispatcher* serverEvent = nullptr;
        // Asks the server for a fresh status (the command channel's reloadUserStatus).
        std::function<void()> reloadUserStatus;
        // Milliseconds since the Unix epoch.
        std::function<double()> wallClockMilliseconds;
        // Opens the stamina recovery flow, which calls `done` when it ends.
        std::function<void(const std::shared_ptr<IAssets>& assets, std::function<void()> done)> healStamina;
        // The root frame when it is the frame's parent: its background-animation events drive the
        // ticker. Must outlive the frame or be null.
        engine::EventDispatcher* rootFrame = nullptr;
    };

    CommonUIFrame(std::shared_ptr<IAssets> assets, Context context);
    ~CommonUIFrame() override;

    // The three bitmap fonts of the header.
    static void enqueueAssets(utils::IAssetManager& store);
    static void enqueueSspjs(sspjplayer::SspjLoaderManager& loader);

    // Builds the player, the text fields and the ticker and follows the events. Throws Error when
    // the COMMON_UI project is not in the store.
    void initialize();
    void refresh() { refreshStatus(); }
    // Redraws the header from the current status and restarts the countdown; nothing without a status.
    void refreshStatus();
    void healStamina();

    [[nodiscard]] bool upperPaneVisible() const { return upperPaneVisible_; }
    void setUpperPaneVisible(bool visible);
    [[nodiscard]] bool underPaneVisible() const { return underPaneVisible_; }
    void setUnderPaneVisible(bool visible);
    // False ignores every header and footer tap and shades the footer.
    [[nodiscard]] bool buttonsEnabled() const { return buttonsEnabled_; }
    void setButtonsEnabled(bool enabled);

    [[nodiscard]] const std::shared_ptr<Marquee>& marquee() const { return marquee_; }
    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& player() const { return player_; }

    // The header texts; the getters read the numbers back from the texts.
    [[nodiscard]] std::int64_t rank() const;
    void setRank(std::int64_t rank);
    [[nodiscard]] std::int64_t numJewels() const;
    void setNumJewels(std::int64_t jewels);
    [[nodiscard]] std::int64_t numGolds() const;
    void setNumGolds(std::int64_t golds);
    [[nodiscard]] std::uint32_t currentStamina() const { return currentStamina_; }
    void setCurrentStamina(std::uint32_t stamina);
    // Seconds, written as m:ss up to 59:59 and h:mm:ss above.
    void setTimer(std::int64_t seconds);

    void refreshExpMeter();
    void refreshStaminaMeter(std::uint32_t value);

    [[nodiscard]] const std::shared_ptr<engine::TextField>& rankField() const { return rankField_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& staminaField() const { return staminaField_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& goldField() const { return goldField_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& jewelField() const { return jewelField_; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& timerField() const { return timerField_; }
    [[nodiscard]] const std::shared_ptr<engine::Quad>& lockShade() const { return lockShade_; }
    [[nodiscard]] double staminaResetTime() const { return staminaResetTime_; }
    [[nodiscard]] double staminaReloadTime() const { return staminaReloadTime_; }
    [[nodiscard]] bool countdownRunning() const;

    // "1,234,567": thousands grouped with commas, as the "ja" locale writes them.
    [[nodiscard]] static std::string formatNumber(std::int64_t value);
    [[nodiscard]] static std::string timerText(std::int64_t seconds);
    // The meter offsets: the experience meter's pivot y and the stamina meter's pivot.
    [[nodiscard]] static float expMeterPivotY(double exp, double expAtCurrent, double nextRankExp);
    [[nodiscard]] static std::pair<float, float> staminaMeterPivot(double value, double maxStamina);

    void dispose() override;

private:
    void buildPlayer();
    void buildTexts();
    void follow();
    void onPartTriggered(const std::string& partName);
    void initTimer(double timeToRecover);
    void refreshTimer();
    void redraw();
    void applyMeters();
    [[nodiscard]] double now() const;
    [[nodiscard]] std::shared_ptr<sspjplayer::PartAnimePlayerBase> findPart(const std::string& name) const;

    std::shared_ptr<IAssets> assets_;
    Context context_;
    std::shared_ptr<sspjplayer::PartConfigTable> parts_;
    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    std::shared_ptr<engine::DisplayObjectContainer> textLayer_;
    std::shared_ptr<engine::TextField> rankField_;
    std::shared_ptr<engine::TextField> staminaField_;
    std::shared_ptr<engine::TextField> goldField_;
    std::shared_ptr<engine::TextField> jewelField_;
    std::shared_ptr<engine::TextField> timerField_;
    std::shared_ptr<Marquee> marquee_;
    std::shared_ptr<engine::Quad> lockShade_;
    std::shared_ptr<sspjplayer::PartAnimePlayerBase> expMeter_;
    std::shared_ptr<sspjplayer::PartAnimePlayerBase> staminaMeter_;
    float expMeterY_ = 0;
    std::pair<float, float> staminaMeterOffset_{0, 0};
    std::uint32_t currentStamina_ = 0;
    bool upperPaneVisible_ = true;
    bool underPaneVisible_ = true;
    bool buttonsEnabled_ = true;
    double staminaResetTime_ = 0;
    double staminaReloadTime_ = NEVER;
    std::optional<engine::ScheduleGroup> schedule_;
    std::shared_ptr<engine::DelayedCall> countdown_;
    engine::ListenerGroup listeners_;
    bool disposed_ = false;
};

} // namespace vesk::common
