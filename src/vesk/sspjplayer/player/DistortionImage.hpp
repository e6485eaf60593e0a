#pragma once
// An image whose four corners follow the corner offsets of a VERT value, from the positions they
// had at the first distortion.

#include "vesk/sspjplayer/data/VertexAnime.hpp"

#include "engine/display/MeshImage.hpp"

#include <array>
#include <optional>

namespace vesk::sspjplayer {

class DistortionImage : public engine::MeshImage {
public:
    static constexpr std::size_t NUM_VERTICES = 4;

    using MeshImage::MeshImage;

    // Corner i goes to its saved position plus (offset x, -offset y); LT, RT, LB, RB.
    void distortVertices(const VertexAnime& offsets);
    [[nodiscard]] const std::optional<std::array<engine::Point, NUM_VERTICES>>& originalVertexData() const
    {
        return originalVertexData_;
    }

private:
    void saveOriginalVertexData();

    std::optional<std::array<engine::Point, NUM_VERTICES>> originalVertexData_;
};

} // namespace vesk::sspjplayer
