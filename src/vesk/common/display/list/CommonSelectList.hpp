#pragma once
// The standard menu list: 640 x 772, rows one under the other with 40 above each, vertical
// scrolling only with a floating bar, no theme style. Screens set their row subclass, follow
// "change", act on the selected item and set the selection back to -1.

#include "engine/ui/List.hpp"

#include <any>
#include <vector>

namespace vesk::common {

class CommonSelectList : public engine::List {
public:
    static constexpr float WIDTH = 640;
    static constexpr float HEIGHT = 772;

    CommonSelectList();

    // The menu lists' settings: no theme style, vertical scrolling only with a floating bar,
    // positions snapped to whole pixels, no page snapping, and the layout.
    static void applyMenuListSettings(engine::List& list, const engine::ListLayout& layout);

    // Replaces the list's data.
    void resetData(std::vector<std::any> items);
};

} // namespace vesk::common
