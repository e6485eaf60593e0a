#pragma once
// The header's count of the gold and the four kinds of treasure box gathered in the quest. Each
// counter is zero-padded and caps what it shows (gold at 99,999,999, a box count at 99), never
// what it stores. Tweens write the values on every frame; every write redraws its counter.

#include "vesk/chainbattle/util/DigitPlaces.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace vesk::engine {
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class ChainBattleTreasureBox : public engine::DisplayObjectContainer {
public:
    static constexpr std::int32_t GOLD_CAP = 99999999;
    static constexpr std::int32_t BOX_CAP = 99;

    [[nodiscard]] static std::shared_ptr<ChainBattleTreasureBox>
    create(std::shared_ptr<const engine::TimelineBundle> bundle);
    explicit ChainBattleTreasureBox(std::shared_ptr<const engine::TimelineBundle> bundle);
    ~ChainBattleTreasureBox() override;

    [[nodiscard]] std::int32_t gold() const { return _gold; }
    void setGold(std::int32_t value);
    [[nodiscard]] std::int32_t cBox() const { return _c_box; }
    void setCBox(std::int32_t value);
    [[nodiscard]] std::int32_t rBox() const { return _r_box; }
    void setRBox(std::int32_t value);
    [[nodiscard]] std::int32_t hrBox() const { return _hr_box; }
    void setHrBox(std::int32_t value);
    [[nodiscard]] std::int32_t srBox() const { return _sr_box; }
    void setSrBox(std::int32_t value);

    void dispose() override;

private:
    struct Counter {
        std::int32_t* value;
        std::optional<DigitPlaces> places;
        std::int32_t cap;
    };
    void build();
    void write(Counter& counter, std::int32_t value);

    std::shared_ptr<const engine::TimelineBundle> bundle_;
    std::int32_t _gold = 0, _c_box = 0, _r_box = 0, _hr_box = 0, _sr_box = 0;
    Counter gold_{&_gold, {}, GOLD_CAP};
    Counter cBox_{&_c_box, {}, BOX_CAP};
    Counter rBox_{&_r_box, {}, BOX_CAP};
    Counter hrBox_{&_hr_box, {}, BOX_CAP};
    Counter srBox_{&_sr_box, {}, BOX_CAP};
};

} // namespace vesk::chainbattle
