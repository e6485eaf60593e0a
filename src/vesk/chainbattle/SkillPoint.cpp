/*
 * Turns writes of a count into sequences on one clip, numbering the writes so that a delayed
 * follow-up can tell whether it is still current.
 */
#include "vesk/chainbattle/SkillPoint.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

std::shared_ptr<SkillPoint> SkillPoint::create(Bundle bundle)
{
    auto widget = std::make_shared<SkillPoint>(std::move(bundle));
    widget->buildClip("SkillPoint").stop();
    return widget;
}

void SkillPoint::setValue(std::int32_t value)
{
    const std::int32_t held = _value;
    _value = value;
    // Counted before the checks below, so even a write that plays nothing cancels a waiting
    // follow-up.
    ++writes_;
    if (!clip()) {
        return;
    }
    // Only the fall from 3 to 0 has a way out of its own, "3_out"; from 1 or 2 the clip goes
    // straight to "off".
    if (value == 0 && held == 3) {
        playThen("3_out", "off", false);
    } else if (value == 0) {
        BattleClips::playOnce(*clip(), "off");
    } else if (value >= 1 && value <= 3) {
        const std::string count = std::to_string(value);
        playThen(count + "_in", count + "_loop", true);
    }
}

void SkillPoint::playThen(const std::string& first, const std::string& next, bool loopNext)
{
    engine::MovieClip* raw = clip().get();
    BattleClips::playOnce(*raw, first, [this, raw, next, loopNext, write = writes_] {
        // The captured number is that of the write that started `first`.
        if (write == writes_) {
            raw->playSequence(next, loopNext);
        }
    });
}

} // namespace vesk::chainbattle
