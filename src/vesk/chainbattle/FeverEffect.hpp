#pragma once
// The fever overlay: "FeverBack" behind the spheres and "FeverFront" above the puzzle, each in
// the container it was given. Not itself displayed: each clip leaves its container and is
// disposed at the end of its own "out".

#include <functional>
#include <memory>

namespace vesk::engine {
class DisplayObjectContainer;
class MovieClip;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class FeverEffect {
public:
    FeverEffect(const engine::TimelineBundle& bundle, engine::DisplayObjectContainer& back,
                engine::DisplayObjectContainer& front);
    FeverEffect(const FeverEffect&) = delete;
    FeverEffect& operator=(const FeverEffect&) = delete;

    // Both clips play "in", then loop; `cb` runs when the front clip's "in" has ended.
    void start(std::function<void()> cb);
    void stop();
    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& back() const { return back_; }
    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& front() const { return front_; }

private:
    std::shared_ptr<engine::MovieClip> back_;
    std::shared_ptr<engine::MovieClip> front_;
};

} // namespace vesk::chainbattle
