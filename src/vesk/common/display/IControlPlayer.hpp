#pragma once
// What a sprite-animation based control needs of its player: start an anime, play label ranges
// with an end callback, tell whether the frame clock runs, centre itself, and report tapped
// button parts. The part table is shared with the player, which reads its part settings in place.

#include "engine/display/EventDispatcher.hpp"
#include "vesk/sspjplayer/player/PartConfig.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace vesk::engine {
class DisplayObject;
} // namespace vesk::engine

namespace vesk::sspjplayer {
class Project;
} // namespace vesk::sspjplayer

namespace vesk::common {

// The settings of one named part. The player reads the inherited record; the control reads `se`,
// `event` and `resultCode`; subclasses keep their own keys in `extras`.
struct ControlPart : sspjplayer::PartConfig {
    using PartCallback = std::function<void(const std::string& partName)>;
    // true: the decide sound, false: the cancel sound, a text: that sound; none: silent.
    using Sound = std::variant<std::monostate, bool, std::string>;
    // A text is dispatched as an event of that type; a function is called with the part name.
    using Action = std::variant<std::monostate, std::string, PartCallback>;

    Sound se;
    Action event;
    std::optional<int> resultCode;

    // A button part that closes its control with the given result.
    [[nodiscard]] static ControlPart button(int resultCode)
    {
        ControlPart part;
        part.objectType = "button";
        part.resultCode = resultCode;
        return part;
    }
};

// The player reads the entries where they are: an entry is not erased while its player lives.
using ControlPartTable = std::map<std::string, ControlPart>;

class IControlPlayer {
public:
    using EndCallback = std::function<void()>;

    virtual ~IControlPlayer() = default;

    // The display object that shows the anime; the control adds it as its child.
    [[nodiscard]] virtual std::shared_ptr<engine::DisplayObject> display() = 0;
    virtual void setParts(std::shared_ptr<ControlPartTable> parts) = 0;
    // Empty names: the first anime pack, the first anime.
    virtual void start(const std::string& animePackName, const std::string& animeName) = 0;
    virtual void setIsAutoPlay(bool autoPlay) = 0;
    virtual void setIsRepeatMode(bool repeat) = 0;
    virtual void play() = 0;
    // Stops the frame clock where it is; play() goes on from there.
    virtual void pause() = 0;
    [[nodiscard]] virtual bool isPlaying() const = 0;
    // From the label to the next label or the end, once.
    virtual void playLabel(const std::string& label, EndCallback callback) = 0;
    virtual void playLabel2Label(const std::string& startLabel, const std::string& endLabel,
                                 EndCallback callback, int startOffset, int endOffset) = 0;
    virtual void layoutAtCenter() = 0;
    // Called with the part name of every tapped button part.
    [[nodiscard]] virtual engine::ListenerHandle
    onPartTriggered(std::function<void(const std::string&)> handler) = 0;
    virtual void dispose() = 0;
};

// Makes a touchable player of the project, without the debug overlay.
using ControlPlayerFactory =
    std::function<std::shared_ptr<IControlPlayer>(const std::shared_ptr<sspjplayer::Project>& project)>;

} // namespace vesk::common
