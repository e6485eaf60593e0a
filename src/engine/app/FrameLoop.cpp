/*
 * Runs frames at a fixed logical step, whatever real time does. step() moves the clock before any
 * callback runs, so hooks and listeners see the new time; run() adds real waiting through a pacer,
 * and runFrames() does without it.
 */
#include "engine/app/FrameLoop.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vesk::engine {
namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void RealTimePacer::start()
{
    next_ = steadySeconds();
}

void RealTimePacer::waitForNextFrame(double frameSeconds)
{
    next_ += frameSeconds;
    const double now = steadySeconds();
    // next_ is an absolute due time, so small delays do not add up. With 0.02 s frames and next_
    // at 1.02, now 1.01 sleeps 0.01, now 1.03 goes on at once, and now 1.05 resets next_ to 1.05.
    if (next_ < now - frameSeconds) {
        // More than a frame late: start counting again from now instead of rushing frames.
        next_ = now;
        return;
    }
    if (next_ > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(next_ - now));
    }
}

FrameLoop::FrameLoop(Options options)
{
    setFrameRate(options.frameRate);
}

void FrameLoop::setFrameRate(double framesPerSecond)
{
    frameRate_ = std::clamp(framesPerSecond, 1.0, 240.0);
}

template <typename Call>
void FrameLoop::guarded(const Call& call)
{
    if (!errorHandler_) {
        call();
        return;
    }
    try {
        call();
    } catch (...) {
        errorHandler_(std::current_exception());
    }
}

void FrameLoop::step()
{
    // Read once, so a rate changed by a hook applies from the next frame.
    const double dt = frameSeconds();
    clock_.advance(dt);
    ++frames_;
    hooks_.forEach([this](const auto& hook) { guarded(hook); });
    listeners_.forEach([this, dt](const auto& listener) { guarded([&] { listener(dt); }); });
}

void FrameLoop::runFrames(std::uint64_t frames)
{
    for (std::uint64_t i = 0; i < frames && !quitRequested_; ++i) {
        step();
    }
}

void FrameLoop::run(FramePacer& pacer)
{
    pacer.start();
    while (!quitRequested_) {
        step();
        if (!quitRequested_) {
            pacer.waitForNextFrame(frameSeconds());
        }
    }
}

} // namespace vesk::engine
