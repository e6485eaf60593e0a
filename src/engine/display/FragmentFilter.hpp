#pragma once
// Base of the filters a display object can carry; the renderer draws the object through it.

namespace vesk::engine {

class FragmentFilter {
public:
    FragmentFilter() = default;
    FragmentFilter(const FragmentFilter&) = default;
    FragmentFilter& operator=(const FragmentFilter&) = default;
    virtual ~FragmentFilter() = default;

    // Extra room around the object's bounds that the filter draws into, in points.
    [[nodiscard]] virtual float paddingX() const { return 0; }
    [[nodiscard]] virtual float paddingY() const { return 0; }
};

} // namespace vesk::engine
