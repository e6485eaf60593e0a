/*
 * Maps transition names to easing curves, functions that turn linear progress from 0 to 1 into
 * eased progress. The basic curves are plain functions, and combined() joins two of them into the
 * in-out and out-in forms at compile time. A single table ties names to curves, and the public
 * lookups all read it, so a curve missing there cannot be reached by name.
 */
#include "engine/display/Transitions.hpp"

#include "engine/app/Error.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace vesk::engine {
namespace {

// Sets how far the back curves overshoot: with this value easeInBack dips to about -0.1 near r =
// 0.42.
constexpr double kBack = 1.70158;
constexpr double kElasticPeriod = 0.3;

using Curve = double (*)(double);

// Squeezes each curve into half of the time and half of the range. With easeIn and easeOut, r =
// 0.25 gives 0.5 * 0.125 = 0.0625 and r = 0.75 gives 0.5 * 0.875 + 0.5 = 0.9375.
template <Curve First, Curve Second>
double combined(double r)
{
    return r < 0.5 ? 0.5 * First(r * 2.0) : 0.5 * Second((r - 0.5) * 2.0) + 0.5;
}

double linear(double r)
{
    return r;
}

double easeIn(double r)
{
    return r * r * r;
}

double easeOut(double r)
{
    const double inv = r - 1.0;
    return inv * inv * inv + 1.0;
}

double easeInBack(double r)
{
    return r * r * ((kBack + 1.0) * r - kBack);
}

double easeOutBack(double r)
{
    const double inv = r - 1.0;
    return inv * inv * ((kBack + 1.0) * inv + kBack) + 1.0;
}

double easeInElastic(double r)
{
    // The ends are returned exactly, because the formula misses 0 at the start: it gives about
    // -0.0005 there.
    if (r == 0.0 || r == 1.0) {
        return r;
    }
    const double s = kElasticPeriod / 4.0;
    const double inv = r - 1.0;
    return -std::pow(2.0, 10.0 * inv) * std::sin((inv - s) * 2.0 * std::numbers::pi / kElasticPeriod);
}

double easeOutElastic(double r)
{
    // Here the formula would end at about 1.0005 instead of 1.
    if (r == 0.0 || r == 1.0) {
        return r;
    }
    const double s = kElasticPeriod / 4.0;
    return std::pow(2.0, -10.0 * r) * std::sin((r - s) * 2.0 * std::numbers::pi / kElasticPeriod) + 1.0;
}

// Four parabolas that meet at 1, with low points of 0.75, 0.9375 and 0.984375 between the bounces.
// At r = 2 / 2.75 the second piece gives 0.25 + 0.75 = 1, and the third starts from the same
// value.
double easeOutBounce(double r)
{
    constexpr double s = 7.5625;
    constexpr double p = 2.75;
    if (r < 1.0 / p) {
        return s * r * r;
    }
    if (r < 2.0 / p) {
        r -= 1.5 / p;
        return s * r * r + 0.75;
    }
    if (r < 2.5 / p) {
        r -= 2.25 / p;
        return s * r * r + 0.9375;
    }
    r -= 2.625 / p;
    return s * r * r + 0.984375;
}

double easeInBounce(double r)
{
    return 1.0 - easeOutBounce(1.0 - r);
}

// The count must match the list: with fewer rows the array would still compile and end in entries
// with an empty name and a null curve.
constexpr std::array<std::pair<std::string_view, Curve>, 17> kCurves{{
    {Transitions::LINEAR, linear},
    {Transitions::EASE_IN, easeIn},
    {Transitions::EASE_OUT, easeOut},
    {Transitions::EASE_IN_OUT, combined<easeIn, easeOut>},
    {Transitions::EASE_OUT_IN, combined<easeOut, easeIn>},
    {Transitions::EASE_IN_BACK, easeInBack},
    {Transitions::EASE_OUT_BACK, easeOutBack},
    {Transitions::EASE_IN_OUT_BACK, combined<easeInBack, easeOutBack>},
    {Transitions::EASE_OUT_IN_BACK, combined<easeOutBack, easeInBack>},
    {Transitions::EASE_IN_ELASTIC, easeInElastic},
    {Transitions::EASE_OUT_ELASTIC, easeOutElastic},
    {Transitions::EASE_IN_OUT_ELASTIC, combined<easeInElastic, easeOutElastic>},
    {Transitions::EASE_OUT_IN_ELASTIC, combined<easeOutElastic, easeInElastic>},
    {Transitions::EASE_IN_BOUNCE, easeInBounce},
    {Transitions::EASE_OUT_BOUNCE, easeOutBounce},
    {Transitions::EASE_IN_OUT_BOUNCE, combined<easeInBounce, easeOutBounce>},
    {Transitions::EASE_OUT_IN_BOUNCE, combined<easeOutBounce, easeInBounce>},
}};

// Names must match exactly, including case. Null means unknown, which get() turns into an error
// and has() into false.
Curve find(std::string_view name)
{
    for (const auto& [curveName, curve] : kCurves) {
        if (curveName == name) {
            return curve;
        }
    }
    return nullptr;
}

} // namespace

TransitionFunction Transitions::get(std::string_view name)
{
    if (const auto curve = find(name)) {
        return curve;
    }
    throw Error("Invalid transition: " + std::string(name));
}

bool Transitions::has(std::string_view name)
{
    return find(name) != nullptr;
}

std::vector<std::string> Transitions::names()
{
    std::vector<std::string> result;
    for (const auto& entry : kCurves) {
        result.emplace_back(entry.first);
    }
    return result;
}

} // namespace vesk::engine
