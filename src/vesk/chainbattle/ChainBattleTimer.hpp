#pragma once
// The dial that measures one puzzle turn. It drains three pools of seconds in the order fever,
// bonus, base; shows the draining pool on the 13 frames of "TimerMC" with a whole-second number;
// pulses once in the last five seconds and tells the puzzle of a fever's start and end and of
// the end of the turn with bubbling events, dispatched within step and addFever.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/ScheduleGroup.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace vesk::engine {
class MovieClip;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class ChainBattleTimerType;
class NormalNumber;

class ChainBattleTimer : public engine::DisplayObjectContainer {
public:
    static constexpr const char* FeverStart = "FeverStart";
    static constexpr const char* FeverEnd = "FeverEnd";
    static constexpr const char* TimeOver = "TimeOver";
    // The last count outside the last seconds, and the mark that the number must be redrawn.
    static constexpr std::int32_t NO_COUNT = 2147483647;
    static constexpr int DIAL_FRAMES = 13;
    static constexpr double LIMIT_SECONDS = 5;
    // A pool within this many seconds of 0 is empty, so that steps of 1/30 s drain whole seconds
    // in whole steps despite rounding.
    static constexpr double EMPTY_TOLERANCE = 1e-9;

    struct Owner {
        std::function<void()> blinkStart;
        std::function<void()> blinkStop;
        std::function<void(std::int32_t)> setLastCount;
    };

    // The schedule runs the dial's pulse and must outlive the timer.
    [[nodiscard]] static std::shared_ptr<ChainBattleTimer>
    create(std::shared_ptr<const engine::TimelineBundle> bundle, engine::ScheduleGroup& schedule,
           Owner owner);
    ChainBattleTimer(std::shared_ptr<const engine::TimelineBundle> bundle, engine::ScheduleGroup& schedule,
                     Owner owner);
    ~ChainBattleTimer() override;

    // Starts a turn of that many seconds (above 0); the bonus and fever pools stay.
    void setTime(double seconds);
    void addFever(double seconds);
    void addPoint(double seconds);
    void step(double seconds);
    // Empties the fever and bonus pools and the base time: the next step ends the turn.
    void end();

    [[nodiscard]] const ChainBattleTimerType& timerType() const;
    void setTimerType(const ChainBattleTimerType& type);
    // Draws the dial and the number for a pool with v of max seconds left.
    void timeUpdate(double v, double max);

    [[nodiscard]] double time() const { return time_; }
    [[nodiscard]] double pointTime() const { return pointTime_; }
    [[nodiscard]] double feverTime() const { return feverTime_; }
    [[nodiscard]] bool isTimeOver() const { return isTimeOver_; }
    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& dial() const { return dial_; }
    // The number shown, or null while none shows.
    [[nodiscard]] std::shared_ptr<NormalNumber> number() const;

    void dispose() override;

private:
    void build();
    void evaluateType();
    void pulse();
    void showNumber(std::int32_t value);
    void hideNumber();
    // Drains a fever or bonus pool; the overshoot goes on to the next pool.
    void drainPool(double& time, double& max, double seconds, const char* endEvent);

    std::shared_ptr<const engine::TimelineBundle> bundle_;
    engine::ScheduleGroup& schedule_;
    Owner owner_;
    std::shared_ptr<engine::MovieClip> dial_;
    // The dial's pulse, made once and rewound on every turn.
    std::shared_ptr<engine::Tween> pulse_;
    std::shared_ptr<engine::DisplayObjectContainer> numberBox_;
    std::shared_ptr<NormalNumber> number_;
    double time_ = 0, timeMax_ = 0;
    double pointTime_ = 0, pointTimeMax_ = 0;
    double feverTime_ = 0, feverTimeMax_ = 0;
    const ChainBattleTimerType* timerType_ = nullptr;
    std::int32_t _view_time = 0;
    bool isTimeOver_ = false;
    bool _isMere = false;
};

} // namespace vesk::chainbattle
