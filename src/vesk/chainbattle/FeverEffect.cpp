/*
 * Runs a back and a front clip through the same sequences, with the front clip alone reporting to
 * the caller. Both clips are made and added to their containers on construction, so start and stop
 * merely switch sequences.
 */
#include "vesk/chainbattle/FeverEffect.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

FeverEffect::FeverEffect(const engine::TimelineBundle& bundle, engine::DisplayObjectContainer& back,
                         engine::DisplayObjectContainer& front)
    : back_(BattleClips::create(bundle, "FeverBack")), front_(BattleClips::create(bundle, "FeverFront"))
{
    back.addChild(back_);
    front.addChild(front_);
}

void FeverEffect::start(std::function<void()> cb)
{
    BattleClips::playThenLoop(*back_, "in", "loop");
    engine::MovieClip* front = front_.get();
    BattleClips::playOnce(*front_, "in", [front, cb = std::move(cb)] {
        // The loop is started before cb, so cb finds the front clip already looping.
        front->playSequence("loop", true);
        if (cb) {
            cb();
        }
    });
}

void FeverEffect::stop()
{
    for (const auto& clip : {back_, front_}) {
        // A raw pointer keeps the callback from owning the clip it belongs to.
        engine::MovieClip* raw = clip.get();
        BattleClips::playOnce(*clip, "out", [raw] { raw->removeFromParent(true); });
    }
}

} // namespace vesk::chainbattle
