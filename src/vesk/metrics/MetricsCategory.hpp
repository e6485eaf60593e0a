#pragma once
// Names of two analytics hit categories.

namespace vesk::metrics {

struct MetricsCategory {
    MetricsCategory() = delete;

    static constexpr const char* BATTLE = "battle";
    static constexpr const char* ADV = "adv";
};

} // namespace vesk::metrics
