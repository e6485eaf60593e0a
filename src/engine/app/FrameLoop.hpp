#pragma once
// The one frame loop of the process: at a fixed logical frame rate it runs the frame hooks (status
// drains, input), then the frame listeners (scheduler, screens, drawing) with the frame's time step.
// Exceptions thrown by a hook or listener go to the uncaught-error handler; the frame goes on.

#include "engine/app/CallbackList.hpp"
#include "engine/app/Clock.hpp"

#include <cstdint>
#include <exception>
#include <functional>

namespace vesk::engine {

// Waits in real time between frames; run() uses it. Tests and headless runs pass one that returns at once.
class FramePacer {
public:
    virtual ~FramePacer() = default;
    // Called once before the first frame.
    virtual void start() {}
    // Blocks until the next frame is due, frameSeconds after the previous one.
    virtual void waitForNextFrame(double frameSeconds) = 0;
};

// Paces frames against the system's steady clock; falls behind gracefully (no catch-up bursts).
class RealTimePacer final : public FramePacer {
public:
    void start() override;
    void waitForNextFrame(double frameSeconds) override;

private:
    double next_ = 0.0;
};

// Never waits.
class ImmediatePacer final : public FramePacer {
public:
    void waitForNextFrame(double) override {}
};

class FrameLoop {
public:
    struct Options {
        double frameRate = 60.0;
    };
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    FrameLoop() : FrameLoop(Options{}) {}
    explicit FrameLoop(Options options);
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    [[nodiscard]] Subscription addFrameHook(std::function<void()> hook)
    {
        return hooks_.add(std::move(hook));
    }
    [[nodiscard]] Subscription addFrameListener(std::function<void(double)> listener)
    {
        return listeners_.add(std::move(listener));
    }
    // Without a handler, an exception leaves step() (and run()).
    void setUncaughtErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }

    // Frames per second, clamped to 1..240.
    void setFrameRate(double framesPerSecond);
    [[nodiscard]] double frameRate() const { return frameRate_; }
    [[nodiscard]] double frameSeconds() const { return 1.0 / frameRate_; }

    [[nodiscard]] const Clock& clock() const { return clock_; }
    [[nodiscard]] std::uint64_t frameCount() const { return frames_; }

    // One frame: the clock moves by one frame time, then hooks and listeners run.
    void step();
    // Steps the given number of frames at once, stopping early when quit() is called.
    void runFrames(std::uint64_t frames);
    // Steps until quit(), waiting between frames through the pacer.
    void run(FramePacer& pacer);
    void quit() { quitRequested_ = true; }
    [[nodiscard]] bool quitRequested() const { return quitRequested_; }

private:
    template <typename Call>
    void guarded(const Call& call);

    double frameRate_ = 60.0;
    Clock clock_;
    CallbackList<> hooks_;
    CallbackList<double> listeners_;
    ErrorHandler errorHandler_;
    std::uint64_t frames_ = 0;
    bool quitRequested_ = false;
};

} // namespace vesk::engine
