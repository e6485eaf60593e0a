#include "vesk/chainbattle/util/TrailResampler.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vesk::chainbattle {

namespace {

float distance(engine::Point a, engine::Point b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The point `length` from `from` towards `to` (beyond it when nearer); `from` itself when the two
// coincide and there is no direction.
engine::Point towards(engine::Point from, engine::Point to, float length)
{
    const float d = distance(from, to);
    if (d == 0) {
        return from;
    }
    return {from.x + (to.x - from.x) / d * length, from.y + (to.y - from.y) / d * length};
}

} // namespace

int TrailResampler::brushLength(float width)
{
    // A brush narrower than a unit would leave the walk on its first anchor.
    return std::max(1, static_cast<int>(width));
}

void TrailResampler::resample(std::span<const engine::Point> points, int brushLength,
                              std::vector<engine::Point>& anchors)
{
    anchors.clear();
    if (points.empty()) {
        return;
    }
    const auto b = static_cast<float>(std::max(1, brushLength));
    const float reach = 1.1f * b;
    engine::Point current = points.back();
    anchors.push_back(current);
    std::size_t index = points.size() - 1;
    while (index != 0) {
        std::optional<std::size_t> best;
        float bestMiss = 0;
        bool stepped = false;
        for (std::size_t i = index - 1; i >= 1; --i) {
            const float d = distance(current, points[i]);
            if (d > reach) {
                if (!best) {
                    current = towards(current, points[i], b);
                    anchors.push_back(current);
                    stepped = true;
                }
                break;
            }
            const float miss = std::abs(d - b);
            if (!best || miss <= bestMiss) {
                best = i;
                bestMiss = miss;
            }
        }
        if (best) {
            current = towards(current, points[*best], b);
            anchors.push_back(current);
            index = *best;
        } else if (!stepped) {
            return;
        }
    }
}

} // namespace vesk::chainbattle
