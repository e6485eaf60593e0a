/*
 * Moves the four corners of a mesh image by per-frame offsets, measured from positions saved once.
 */
#include "vesk/sspjplayer/player/DistortionImage.hpp"

namespace vesk::sspjplayer {

void DistortionImage::saveOriginalVertexData()
{
    std::array<engine::Point, NUM_VERTICES> corners{};
    for (std::size_t i = 0; i < NUM_VERTICES; ++i) {
        corners[i] = vertexPosition(i);
    }
    originalVertexData_ = corners;
}

void DistortionImage::distortVertices(const VertexAnime& offsets)
{
    if (!originalVertexData_) {
        saveOriginalVertexData();
    }
    for (std::size_t i = 0; i < NUM_VERTICES; ++i) {
        const engine::Point base = (*originalVertexData_)[i];
        const Vec2& o = offsets.offsets()[i];
        // Starting from the saved corner keeps frames from adding up. Base y 10 with offset y 3
        // gives 7.
        setVertexPosition(i, {base.x + static_cast<float>(o.x), base.y - static_cast<float>(o.y)});
    }
}

} // namespace vesk::sspjplayer
