#pragma once
// The header read-out of the party's shared hit points: a bar and "hp / maximum", with the
// healing won in this turn and not yet applied drawn as a second, longer bar. Tweens write the
// values on every frame; every write redraws at once.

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

class ChainBattleHeader : public engine::DisplayObjectContainer {
public:
    static constexpr float GAUGE_WIDTH = GaugeBar::GAUGE_WIDTH;

    [[nodiscard]] static std::shared_ptr<ChainBattleHeader>
    create(std::shared_ptr<const engine::TimelineBundle> bundle);
    explicit ChainBattleHeader(std::shared_ptr<const engine::TimelineBundle> bundle);
    ~ChainBattleHeader() override;

    void setMaxHP(std::int32_t maxHp, std::int32_t hp);
    [[nodiscard]] std::int32_t hp() const { return _hp; }
    // Below 0 stores 0.
    void setHp(std::int32_t hp);
    [[nodiscard]] std::int32_t heal() const { return _heal; }
    void setHeal(std::int32_t heal);
    // Adds at most what keeps hp + heal within the maximum.
    void addHeal(std::int32_t amount);
    void setHpRatio(double ratio);
    void setHealRatio(double ratio);
    void setHealVisible(bool visible);

    void dispose() override;

private:
    void build();
    [[nodiscard]] double ratioOf(std::int64_t value) const;

    std::shared_ptr<const engine::TimelineBundle> bundle_;
    std::shared_ptr<engine::MovieClip> clip_;
    std::optional<GaugeBar> hpBar_;
    std::optional<GaugeBar> healBar_;
    std::shared_ptr<NormalNumber> hpNumber_;
    std::shared_ptr<NormalNumber> maxNumber_;
    std::int32_t _maxHp = 0;
    std::int32_t _hp = 0;
    std::int32_t _heal = 0;
};

} // namespace vesk::chainbattle
