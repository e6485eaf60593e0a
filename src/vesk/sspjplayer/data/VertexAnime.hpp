#pragma once
// The value of a VERT key: offsets of an image's four corners, in the image's own units with
// y upward, in the order left-top, right-top, left-bottom, right-bottom.

#include "vesk/sspjplayer/data/Geometry.hpp"

#include <pugixml.hpp>

#include <array>

namespace vesk::sspjplayer {

class VertexAnime {
public:
    using Offsets = std::array<Vec2, 4>;

    VertexAnime() = default;
    explicit VertexAnime(const Offsets& offsets) : offsets_(offsets) {}

    // Four zero offsets.
    static const VertexAnime EMPTY;

    // From a key's "value" element with children "LT", "RT", "LB" and "RB".
    [[nodiscard]] static VertexAnime parse(const pugi::xml_node& value);

    [[nodiscard]] const Offsets& offsets() const { return offsets_; }
    [[nodiscard]] const Vec2& lt() const { return offsets_[0]; }
    [[nodiscard]] const Vec2& rt() const { return offsets_[1]; }
    [[nodiscard]] const Vec2& lb() const { return offsets_[2]; }
    [[nodiscard]] const Vec2& rb() const { return offsets_[3]; }
    [[nodiscard]] VertexAnime clone() const { return *this; }

    [[nodiscard]] bool equals(const VertexAnime& other) const { return *this == other; }
    friend bool operator==(const VertexAnime&, const VertexAnime&) = default;

private:
    Offsets offsets_{};
};

inline const VertexAnime VertexAnime::EMPTY{};

} // namespace vesk::sspjplayer
