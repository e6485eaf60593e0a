#pragma once
// Base of every control drawn by one sprite-animation project: plays it in a touchable player,
// turns a tapped part into a sound and an event or call, and closes through an optional closing
// label, after which it reports "closed" and removes and disposes itself. The control owns one
// group of delayed calls and tweens; disposal cancels it, so nothing scheduled reaches a
// disposed control. Disposal is idempotent.

#include "engine/display/Juggler.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "engine/ui/Component.hpp"
#include "vesk/common/display/IControlPlayer.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::common {

class SspjBasedControl : public engine::Component {
public:
    static constexpr const char* CLOSED = "closed";
    using ProjectPtr = std::shared_ptr<sspjplayer::Project>;

    // What every control is built on: the frame scheduler its group lives in and the player maker.
    struct Services {
        engine::Juggler* juggler = nullptr;
        ControlPlayerFactory makePlayer;
        // True while the GPU context is lost; pop-ups wait for it before their first draw.
        std::function<bool()> contextLost;
        // The image control showing a picture file (icons); none or null leaves the place empty.
        std::function<std::shared_ptr<engine::Component>(const std::string& file)> makeImage;
    };
    static void installServices(Services services);
    [[nodiscard]] static const Services& services();

    explicit SspjBasedControl(ProjectPtr project = nullptr);
    ~SspjBasedControl() override;

    [[nodiscard]] IControlPlayer* animePlayer() const { return player.get(); }
    [[nodiscard]] bool closing() const { return isClosing; }
    void dispose() override;

protected:
    void initialize() override;
    // Starts the first anime of the first pack once, resting on its last frame.
    virtual void startPlayer();
    virtual void onButtonTriggered(const std::string& partName);
    virtual void startClosing();
    // "closed", then removal from the parent and disposal.
    virtual void onCloseAnimationEnd();

    // Plays a sound that no registered store holds as nothing.
    static void playSound(const std::string& id);
    static void playPartSound(const ControlPart& part);
    // The sound of the named part of this control, as a tap plays it; nothing for an unknown part.
    void playPartSound(const std::string& partName) const;
    // The control's own delayed calls and tweens; cancelled by dispose.
    [[nodiscard]] engine::ScheduleGroup& schedule();
    // A callback that runs only while the control is alive and not disposed.
    [[nodiscard]] std::function<void()> guarded(std::function<void(SspjBasedControl&)> callback);

    ProjectPtr project;
    std::shared_ptr<IControlPlayer> player;
    std::shared_ptr<ControlPartTable> partsConfig = std::make_shared<ControlPartTable>();
    std::optional<std::string> closeButtonName;
    std::optional<std::string> closingLabel;
    std::optional<std::string> closingSE = std::string("se_002");
    bool isClosing = false;

private:
    void buildPlayer();

    engine::ListenerHandle partTriggered_;
    std::optional<engine::ScheduleGroup> group_;
};

} // namespace vesk::common
