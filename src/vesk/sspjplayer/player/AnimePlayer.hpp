#pragma once
// Plays one animation of a loaded project as a tree of part players: builds the tree, keeps the
// frame clock on the per-frame scheduler, orders the parts by priority, plays label ranges and
// turns touches and control taps into events.

#include "vesk/sspjplayer/player/PartConfig.hpp"
#include "vesk/sspjplayer/player/TimeController.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class Juggler;
class Renderer;
} // namespace vesk::engine

namespace vesk::sspjplayer {

class Anime;
class AnimePack;
class CheckBoxEventArgs;
class FrameAttributes;
class IPartObjectFactory;
class PartAnimePlayer;
class PartAnimePlayerBase;
class Project;
struct PartDrawState;

// What the players of a screen share: the scheduler that advances their clocks (it must outlive
// them) and the renderer that generated control textures are drawn with (may be null).
struct AnimePlayerContext {
    engine::Juggler* juggler = nullptr;
    engine::Renderer* renderer = nullptr;
};

class AnimePlayer : public engine::DisplayObjectContainer {
public:
    static constexpr const char* PART_TRIGGERED = "partTriggered";
    static constexpr const char* PART_TOUCH = "partTouch";
    static constexpr const char* PLAYER_TOUCH = "playerTouch";
    static constexpr const char* PART_CHANGE = "partChange";
    static constexpr const char* END = "end";

    using EndCallback = std::function<void()>;

    // Throws ArgumentError "project is null" (or without a juggler). With `debug` every part
    // player's bounds are outlined.
    AnimePlayer(std::shared_ptr<Project> project, const AnimePlayerContext& context, bool touchable = false,
                bool debug = false);
    ~AnimePlayer() override;

    [[nodiscard]] const std::shared_ptr<Project>& project() const { return project_; }
    [[nodiscard]] bool isRepeatMode() const { return isRepeatMode_; }
    void setIsRepeatMode(bool v) { isRepeatMode_ = v; }
    [[nodiscard]] int loopNum() const { return loopNum_; }
    void setLoopNum(int v) { loopNum_ = v; }
    [[nodiscard]] bool isAutoPlay() const { return isAutoPlay_; }
    void setIsAutoPlay(bool v) { isAutoPlay_ = v; }
    [[nodiscard]] const AnimePlayerConfig& config() const { return config_; }
    void setConfig(AnimePlayerConfig config) { config_ = std::move(config); }
    [[nodiscard]] const std::shared_ptr<IPartObjectFactory>& partObjectFactory() const
    {
        return partObjectFactory_;
    }
    void setPartObjectFactory(std::shared_ptr<IPartObjectFactory> f) { partObjectFactory_ = std::move(f); }
    [[nodiscard]] const std::shared_ptr<AnimePack>& animePack() const { return animePack_; }
    [[nodiscard]] const std::vector<std::shared_ptr<const Anime>>& loadedAnimes() const
    {
        return loadedAnimes_;
    }
    [[nodiscard]] bool debug() const { return debug_; }
    [[nodiscard]] const AnimePlayerContext& context() const { return context_; }

    // Throws ArgumentError "AnimePack not found: " / "Anime not found: " + name.
    void start(const std::string& animePackName = {}, const std::string& animeName = {});
    // Loads several animations of a pack (all without a list) into one tree.
    void startAnimes(const std::string& animePackName = {}, const std::string& firstAnime = {},
                     const std::optional<std::vector<std::string>>& animeNames = std::nullopt);
    void resetAnime(const std::shared_ptr<const Anime>& anime);
    [[nodiscard]] std::shared_ptr<const Anime> findLoadedAnime(const std::string& name) const;

    void repeatLabel(const std::string& label);
    // `callback` runs once, at the first "end" dispatched after this call.
    void playLabel(const std::string& label, EndCallback callback = nullptr);
    void repeatLabel2Label(const std::string& startLabel, int startOffset, const std::string& endLabel,
                           int endOffset);
    void playLabel2Label(const std::string& startLabel, const std::string& endLabel,
                         EndCallback callback = nullptr, int startOffset = 0, int endOffset = 0);
    void clearClipping();
    [[nodiscard]] int getLabel(const std::string& label) const;

    void play();
    void pause();
    void stop();
    void rewind();
    void ensurePlay();
    void redrawCurrentFrame();
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] int currentFrame() const;
    [[nodiscard]] const std::shared_ptr<const Anime>& anime() const { return currentAnime_; }
    [[nodiscard]] bool dropFrameEnabled() const;
    void setDropFrameEnabled(bool enabled);
    [[nodiscard]] const std::shared_ptr<TimeController>& timeController() const { return timeController_; }

    // Centres the current animation's origin on its canvas.
    static void layoutAtCenter(AnimePlayer& player);
    // A direct display child of that name that is a PartAnimePlayer, or null.
    [[nodiscard]] std::shared_ptr<PartAnimePlayer> getPartByName(const std::string& partName) const;
    // The name of the part player hit at a point of this player's space.
    [[nodiscard]] std::optional<std::string> partHitTest(engine::Point localPoint, bool forTouch = false);

    [[nodiscard]] const std::vector<std::shared_ptr<PartAnimePlayerBase>>& partPlayers() const
    {
        return partPlayers_;
    }
    [[nodiscard]] bool partOrderDirtyFlag() const { return partOrderDirtyFlag_; }
    void setPartOrderDirtyFlag(bool v) { partOrderDirtyFlag_ = v; }
    // A part player's priority changed: the order is dirty.
    void priorityChanged(PartAnimePlayerBase& part);
    // Draws frame f of every part player, then the end-of-frame step.
    void drawFrame(int frame);
    // The end-of-frame step: reorders the parts when their order is dirty.
    void draw(int frame);
    void rewindParts();
    void fireEndEvent();
    void firePartButtonTriggeredEvent(const std::string& partName);
    void firePartCheckBoxChangeEvent(const CheckBoxEventArgs& args);

    void dispose() override;
    [[nodiscard]] bool isDisposed() const { return disposed_; }

private:
    // Marks a drawFrame pass under way for its lifetime.
    class DrawPass {
    public:
        explicit DrawPass(AnimePlayer& player);
        DrawPass(const DrawPass&) = delete;
        DrawPass& operator=(const DrawPass&) = delete;
        ~DrawPass();

    private:
        AnimePlayer& player_;
    };

    [[nodiscard]] std::shared_ptr<AnimePack> findPack(const std::string& name) const;
    void clearPartPlayers();
    void releasePartTree();
    void disposeCachedFrameAttrs();
    [[nodiscard]] bool moveTheOneChangedPart();
    void initPlayerTree();
    [[nodiscard]] std::vector<bool> findUnusedParts() const;
    void buildPlayerTree(const std::vector<bool>& idle);
    [[nodiscard]] std::shared_ptr<PartConfig> partConfig(const std::string& partName) const;
    [[nodiscard]] const Anime& requireAnime() const;
    void setRange(const std::string& label, int start, int end);
    void registerEndCallback(EndCallback callback);
    void onTouched(engine::Event& event);
    void drawDebugOutlines();

    std::shared_ptr<Project> project_;
    AnimePlayerContext context_;
    bool isRepeatMode_ = true;
    int loopNum_ = -1;
    bool isAutoPlay_ = true;
    std::shared_ptr<AnimePack> animePack_;
    std::vector<std::shared_ptr<const Anime>> loadedAnimes_;
    std::vector<std::shared_ptr<PartAnimePlayerBase>> partPlayers_;
    // Their draw states, in the same order; each lives as long as its part player.
    std::vector<PartDrawState*> drawStates_;
    // Parts let go while a drawFrame pass runs; released when it ends.
    std::vector<std::shared_ptr<PartAnimePlayerBase>> retiredParts_;
    int drawDepth_ = 0;
    // Whether a part of the built tree hosts the parts below it.
    bool anyHostingPart_ = false;
    // The parts whose priority changed since the last ordering, and the children's order version
    // right after it when the children were all parts (else none).
    std::vector<PartAnimePlayerBase*> priorityChanges_;
    std::optional<std::uint64_t> orderedVersion_;
    AnimePlayerConfig config_;
    std::shared_ptr<IPartObjectFactory> partObjectFactory_;
    // One-shot "end" callbacks given since the last end dispatch began.
    std::vector<engine::ListenerHandle> endCallbacks_;
    std::shared_ptr<const Anime> currentAnime_;
    bool partOrderDirtyFlag_ = false;
    std::shared_ptr<TimeController> timeController_;
    std::map<std::string, std::vector<std::shared_ptr<FrameAttributes>>> cachedFrameAttrsMap_;
    engine::ListenerHandle touchListener_;
    bool debug_;
    bool disposed_ = false;
};

} // namespace vesk::sspjplayer
