#pragma once
// Named easing curves for tweens: each maps a ratio 0..1 of elapsed time to a ratio of change.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::engine {

using Transition = std::function<double(double)>;
using TransitionFunction = double (*)(double);

class Transitions {
public:
    static constexpr const char* LINEAR = "linear";
    static constexpr const char* EASE_IN = "easeIn";
    static constexpr const char* EASE_OUT = "easeOut";
    static constexpr const char* EASE_IN_OUT = "easeInOut";
    static constexpr const char* EASE_OUT_IN = "easeOutIn";
    static constexpr const char* EASE_IN_BACK = "easeInBack";
    static constexpr const char* EASE_OUT_BACK = "easeOutBack";
    static constexpr const char* EASE_IN_OUT_BACK = "easeInOutBack";
    static constexpr const char* EASE_OUT_IN_BACK = "easeOutInBack";
    static constexpr const char* EASE_IN_ELASTIC = "easeInElastic";
    static constexpr const char* EASE_OUT_ELASTIC = "easeOutElastic";
    static constexpr const char* EASE_IN_OUT_ELASTIC = "easeInOutElastic";
    static constexpr const char* EASE_OUT_IN_ELASTIC = "easeOutInElastic";
    static constexpr const char* EASE_IN_BOUNCE = "easeInBounce";
    static constexpr const char* EASE_OUT_BOUNCE = "easeOutBounce";
    static constexpr const char* EASE_IN_OUT_BOUNCE = "easeInOutBounce";
    static constexpr const char* EASE_OUT_IN_BOUNCE = "easeOutInBounce";

    // The curve of the name; throws Error "Invalid transition: <name>" for an unknown name.
    [[nodiscard]] static TransitionFunction get(std::string_view name);
    [[nodiscard]] static bool has(std::string_view name);
    [[nodiscard]] static std::vector<std::string> names();
};

} // namespace vesk::engine
