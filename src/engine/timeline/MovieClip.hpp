#pragma once
// A clip of a timeline bundle on the display list: its children (images of atlas regions and
// nested clips, found by name) take their matrix, alpha, visibility and region from the clip's
// current frame. While on the stage it advances on every frame; playback is its ClipPlayer's.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"
#include "engine/timeline/ClipPlayer.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {

class Image;
namespace detail {
struct BundleContent;
}

class MovieClip : public DisplayObjectContainer {
public:
    // Dispatched at every sequence end, with the sequence name as data (std::string).
    static constexpr const char* SEQUENCE_END = "sequenceEnd";

    MovieClip(std::shared_ptr<const detail::BundleContent> content, const TimelineGroup& group,
              const ClipDef& def);
    ~MovieClip() override;

    [[nodiscard]] const std::string& linkage() const { return def_->linkage; }
    [[nodiscard]] ClipPlayer& player() { return player_; }
    [[nodiscard]] const ClipPlayer& player() const { return player_; }

    // Shorthands of the player that show the new frame at once.
    void play() { player_.play(); }
    void stop() { player_.stop(); }
    // Plays or stops this clip together with every clip nested in it, at any depth.
    void playAll();
    void stopAll();
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void playSequence(const std::string& name, std::optional<bool> loop = std::nullopt,
                      ClipPlayer::EndReaction onEnd = {});
    [[nodiscard]] int currentFrame() const { return player_.currentFrame(); }
    [[nodiscard]] int totalFrames() const { return player_.totalFrames(); }

    // A nested clip among the children, by instance name; null when there is none.
    [[nodiscard]] std::shared_ptr<MovieClip> childClip(const std::string& name) const;

    // Moves this clip's playhead (not its nested clips', which advance on their own).
    void advanceTime(double seconds);

    void dispose() override;

private:
    void applyFrame();

    std::shared_ptr<const detail::BundleContent> content_;
    const ClipDef* def_;
    ClipPlayer player_;
    std::vector<std::shared_ptr<DisplayObject>> parts_;
    std::vector<Image*> images_;             // null for nested clips
    std::vector<const ChildState*> applied_; // the state last shown, per child
    int shownFrame_ = 0;
    ListenerHandle enterFrame_;
};

} // namespace vesk::engine
