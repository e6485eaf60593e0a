#pragma once
// One named rectangle of a cell map's image, with its pivot, and the sub-texture of the image
// for that rectangle once the image has arrived.

#include "vesk/sspjplayer/data/Geometry.hpp"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace vesk::engine {
class Texture;
}

namespace vesk::sspjplayer {

class Cell {
public:
    // `region` is in the image texture's units (pixels / scale); the pivot is a fraction of the
    // size from the rectangle's centre, x rightward and y upward.
    Cell(std::string name, const Rect& region, double pivotX, double pivotY)
        : name_(std::move(name)), region_(region), pivotX_(pivotX), pivotY_(pivotY)
    {
    }

    // From a "cell" element: "name", "pos", "size" and "pivot".
    [[nodiscard]] static std::shared_ptr<Cell> loadXml(const pugi::xml_node& elem);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const Rect& region() const { return region_; }
    [[nodiscard]] double pivotX() const { return pivotX_; }
    [[nodiscard]] double pivotY() const { return pivotY_; }
    // Null until the map's image is loaded.
    [[nodiscard]] const std::shared_ptr<engine::Texture>& texture() const { return texture_; }

    // Takes the sub-texture of `image` for the region, clipped to the image.
    void loadTexture(const std::shared_ptr<engine::Texture>& image);
    // The same name, region and pivot, without a texture.
    [[nodiscard]] std::shared_ptr<Cell> clone() const;

private:
    std::string name_;
    Rect region_;
    double pivotX_;
    double pivotY_;
    std::shared_ptr<engine::Texture> texture_;
};

} // namespace vesk::sspjplayer
