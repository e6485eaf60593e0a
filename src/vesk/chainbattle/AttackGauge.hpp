#pragma once
// The footer read-out of the current enemy: its hit points as a bar at the gauge's right end and
// as a number, and the attack points earned in this turn but not yet dealt as a bar just left of
// it. Tweens write the values on every frame; every write of hp or attackPoint redraws at once.

#include "vesk/chainbattle/util/GaugeBar.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace vesk::engine {
class MovieClip;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class NormalNumber;

class AttackGauge : public engine::DisplayObjectContainer {
public:
    static constexpr float GAUGE_WIDTH = GaugeBar::GAUGE_WIDTH;

    [[nodiscard]] static std::shared_ptr<AttackGauge>
    create(std::shared_ptr<const engine::TimelineBundle> bundle);
    explicit AttackGauge(std::shared_ptr<const engine::TimelineBundle> bundle);
    ~AttackGauge() override;

    [[nodiscard]] std::int32_t maxHp() const { return _maxHp; }
    // Does not redraw.
    void setMaxHp(std::int32_t maxHp) { _maxHp = maxHp; }
    [[nodiscard]] std::int32_t hp() const { return _hp; }
    // Below 0 stores 0.
    void setHp(std::int32_t hp);
    [[nodiscard]] std::int32_t attackPoint() const { return _attackPoint; }
    // Below 0 stores 0.
    void setAttackPoint(std::int32_t attackPoint);

    void dispose() override;

private:
    void build();
    void redraw();

    std::shared_ptr<const engine::TimelineBundle> bundle_;
    std::optional<GaugeBar> pointBar_;
    std::optional<GaugeBar> attackBar_;
    std::shared_ptr<NormalNumber> number_;
    std::int32_t _maxHp = 0;
    std::int32_t _hp = 0;
    std::int32_t _attackPoint = 0;
};

} // namespace vesk::chainbattle
