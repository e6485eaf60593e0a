#pragma once
// The configuration record of one named part, shared by the screen that fills it and the part
// player that reads it. The player's keys are typed fields; the screens' own keys sit in `extras`,
// which the player never reads.

#include "engine/display/Rectangle.hpp"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vesk::sspjplayer {

class PartAnimePlayer;
struct PartAnimePlayerParams;

struct PartConfig {
    using PlayerFactory = std::function<std::shared_ptr<PartAnimePlayer>(const PartAnimePlayerParams&)>;

    // Only false counts: at build time the part is not built, later it and its subtree are hidden.
    std::optional<bool> visible;
    // "image", "button" or "checkbox"; absent means "image".
    std::optional<std::string> objectType;
    // Counts when present, whatever its value.
    std::optional<bool> touchable;
    std::string upCell;
    std::string downCell;
    std::string disabledCell;
    std::string checkedCell;
    bool checked = false;
    std::string text;
    double fontSize = 0;
    // 0xRRGGBB; 0 counts as not given.
    std::uint32_t fontColor = 0;
    bool generateDownCell = false;
    bool toggle = false;
    std::optional<engine::Rectangle> labelBounds;
    PlayerFactory playerFactory;
    // Keys of the screen base and of the screens (se, event, resultCode, ...).
    std::map<std::string, std::any> extras;

    [[nodiscard]] bool hiddenByConfig() const { return visible.has_value() && !*visible; }

    // A value counts as given when it is present and not empty, 0 or false.
    [[nodiscard]] static bool given(const std::string& v) { return !v.empty(); }
    [[nodiscard]] static bool given(double v) { return v != 0; }
    [[nodiscard]] static bool given(std::uint32_t v) { return v != 0; }
    [[nodiscard]] static bool given(bool v) { return v; }
};

// Part name to its record; the screen base and the player hold the same table.
using PartConfigTable = std::map<std::string, std::shared_ptr<PartConfig>>;

// The configuration of a whole player.
struct AnimePlayerConfig {
    std::shared_ptr<PartConfigTable> parts;
};

} // namespace vesk::sspjplayer
