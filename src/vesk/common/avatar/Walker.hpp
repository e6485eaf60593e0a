#pragma once
// A small dressed figure that idles with a face animation, walks to a point on a linear tween
// facing its way, and reports "arrived" and, when touchable, "touched" with its id. It plays the
// project it is given (usually from the avatar cache) and owns nothing of it.

#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Point.hpp"
#include "engine/display/Rectangle.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class Tween;
}

namespace vesk::common {

class Walker : public engine::DisplayObjectContainer {
public:
    static constexpr const char* ARRIVED = "arrived";
    // Its data is the walker's id (int); it does not bubble.
    static constexpr const char* TOUCHED = "touched";
    static constexpr const char* WAIT_LABEL = "wait_start";
    static constexpr const char* WALK_START_LABEL = "walk_start";
    static constexpr const char* WALK_LOOP_LABEL = "walk_loop";
    // The point of the figure that stands on its position.
    static constexpr engine::Point PIVOT{16, 96};
    // The clip rectangle in the figure's own space.
    static constexpr engine::Rectangle CLIP{-40, -100, 120, 210};

    // Plays the project's first animation from "wait_start"; the context's juggler runs the walks.
    Walker(std::shared_ptr<sspjplayer::Project> project, const sspjplayer::AnimePlayerContext& context,
           bool touchable = false, bool clip = true);
    ~Walker() override;

    // Faces the point (mirrored when it lies at or right of the figure's x), restarts the walk
    // and tweens there linearly over `duration` seconds; "arrived" at its end.
    void walkTo(engine::Point point, double duration);
    // Places the figure now; a running walk keeps moving it.
    void moveTo(engine::Point point);

    [[nodiscard]] const std::string& frameLabel() const { return frameLabel_; }
    // Repeats the label at once, even during a walk.
    void setFrameLabel(const std::string& label);
    [[nodiscard]] bool isWalking() const { return isWalking_; }
    void setIsWalking(bool walking);

    [[nodiscard]] int id() const { return id_; }
    void setId(int id) { id_ = id; }
    [[nodiscard]] const std::shared_ptr<sspjplayer::AnimePlayer>& player() const { return player_; }

    // Freezes the animation and the walk; resume() goes on where they stood.
    virtual void pause();
    virtual void resume();
    void dispose() override;

protected:
    virtual void onStartWaking() {}
    virtual void onStopWaking() {}
    virtual void onFaceChanged(const std::string& label) { (void)label; }

private:
    void onTouch(engine::Event& event);

    std::shared_ptr<sspjplayer::AnimePlayer> player_;
    engine::Juggler* juggler_;
    std::shared_ptr<engine::Tween> tween_;
    std::string frameLabel_ = WAIT_LABEL;
    int id_ = -1;
    bool isWalking_ = false;
    bool touchable_;
    engine::ListenerHandle touch_;
};

} // namespace vesk::common
