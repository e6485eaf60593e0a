/*
 * Gives the battle's widgets one way to make clips, find nested ones and start their sequences. A
 * missing child becomes an Error at the lookup, so callers need no null check. Both play functions
 * go through the clip's playSequence() and differ in what runs when the first sequence ends.
 */
#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/app/Error.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <array>

namespace vesk::chainbattle {

std::shared_ptr<engine::MovieClip> BattleClips::create(const engine::TimelineBundle& bundle,
                                                       const std::string& linkage)
{
    return bundle.createClip(TIMELINE, linkage);
}

std::shared_ptr<engine::MovieClip> BattleClips::child(const engine::MovieClip& clip, const std::string& name)
{
    auto found = clip.childClip(name);
    if (!found) {
        throw engine::Error("Unknown clip: " + clip.linkage() + "/" + name);
    }
    return found;
}

const std::string& BattleClips::numberLabel(int digit)
{
    // Static, so the returned reference stays valid after the call.
    static const std::array<std::string, 10> LABELS{"number0", "number1", "number2", "number3", "number4",
                                                    "number5", "number6", "number7", "number8", "number9"};
    return LABELS[digit >= 0 && digit <= 9 ? static_cast<std::size_t>(digit) : 0];
}

void BattleClips::playOnce(engine::MovieClip& clip, const std::string& sequence, std::function<void()> then)
{
    clip.playSequence(sequence, false, std::move(then));
}

void BattleClips::playThenLoop(engine::MovieClip& clip, const std::string& first, const std::string& loop)
{
    // The reaction lives in the clip's own player, so the clip outlives every call of it.
    engine::MovieClip* self = &clip;
    // The loop's name is captured by value, since the caller's string may be gone when the first
    // sequence ends.
    clip.playSequence(first, false, [self, loop] { self->playSequence(loop, true); });
}

} // namespace vesk::chainbattle
