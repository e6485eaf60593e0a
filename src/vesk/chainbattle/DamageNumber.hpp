#pragma once
// The damage of a blow on up to four places (capped at 9999): while "in" plays it rolls random
// values below the damage, then shows the damage and plays "out", after which it leaves its
// parent and is disposed.

#include "vesk/chainbattle/util/BattleWidget.hpp"
#include "vesk/chainbattle/util/DigitPlaces.hpp"
#include "vesk/utils/GameUtil.hpp"

#include <cstdint>
#include <optional>

namespace vesk::chainbattle {

class DamageNumber : public BattleWidget {
public:
    static constexpr std::int32_t CAP = 9999;

    // Starts at once. The battle's random source must outlive the widget.
    [[nodiscard]] static std::shared_ptr<DamageNumber>
    create(Bundle bundle, bool critical, std::int32_t value, const utils::GameUtil::RandomSource& random);
    DamageNumber(Bundle bundle, std::int32_t value, const utils::GameUtil::RandomSource& random);

    [[nodiscard]] std::int32_t value() const { return value_; }
    // The number shown now.
    [[nodiscard]] std::int32_t shown() const { return shown_; }

    void dispose() override;

private:
    void start(bool critical);
    void show(std::int32_t value);
    void roll();

    std::int32_t value_;
    const utils::GameUtil::RandomSource& random_;
    std::optional<DigitPlaces> places_;
    std::int32_t shown_ = 0;
};

} // namespace vesk::chainbattle
