#pragma once
// The assist page's list: one row per offered player, in the order given, scrolled vertically.

#include "engine/ui/List.hpp"

namespace vesk::quest {

class AssistList : public engine::List {
public:
    static constexpr float WIDTH = 640;
    static constexpr float HEIGHT = 716;
    static constexpr float Y = 260;
    static constexpr float GAP = 10;

    AssistList();
};

} // namespace vesk::quest
