#pragma once
// How the battle's widgets use the clips of the "chain_battle" timelines: clips and child clips
// found by name with a clear error, the "number" labels of digits, and the sequence hand-over (a
// new start on a clip replaces the reaction that a previous start was waiting for).

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class MovieClip;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class BattleClips {
public:
    static constexpr const char* TIMELINE = "chain_battle";
    // The battle's bundle in the resource tree, with its atlases beside it.
    static constexpr const char* BUNDLE_FILE = "battle/chain_battle.tlb";

    BattleClips() = delete;

    // Throws the runtime's Error "Unknown clip: chain_battle/" + linkage.
    [[nodiscard]] static std::shared_ptr<engine::MovieClip> create(const engine::TimelineBundle& bundle,
                                                                   const std::string& linkage);
    // A nested clip by instance name; throws Error "Unknown clip: " + linkage + "/" + name.
    [[nodiscard]] static std::shared_ptr<engine::MovieClip> child(const engine::MovieClip& clip,
                                                                  const std::string& name);
    // "number0" to "number9"; a value outside 0 to 9 gives "number0".
    [[nodiscard]] static const std::string& numberLabel(int digit);

    // Plays a sequence once and then runs `then`, unless another start on the clip came first.
    static void playOnce(engine::MovieClip& clip, const std::string& sequence,
                         std::function<void()> then = {});
    // Plays `first` once, then loops `loop`.
    static void playThenLoop(engine::MovieClip& clip, const std::string& first, const std::string& loop);
};

} // namespace vesk::chainbattle
