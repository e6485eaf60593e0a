#pragma once
// A paragraph: what it changes of the music and the background, its steps and its line.

#include "vesk/adventure/scenario/SceneItemNode.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vesk::adventure::scenario {

struct PNode {
    // The written value that, like an absent attribute, keeps the music or the background.
    static constexpr const char* CLEAR = "_clear";

    // "" with hasBgmAttr false keeps the music; "" with it true stops it.
    std::string bgm;
    bool hasBgmAttr = false;
    std::string bgmEffect;
    std::string background;
    bool hasBackgroundAttr = false;
    std::optional<TextNode> text;
    std::vector<SceneItemNode> children;

    [[nodiscard]] bool hasTextNode() const { return text.has_value(); }
};

} // namespace vesk::adventure::scenario
