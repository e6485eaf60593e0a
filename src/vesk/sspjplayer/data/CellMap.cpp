/*
 * Builds cell maps from parsed XML and cuts one image into a sub-texture for each cell. Loading
 * from XML yields names and geometry only; textures come later, when CellMap::loadTexture hands
 * the image to each cell in turn. The list and the name index share the same Cell objects, so a
 * cell fetched by name shows the texture set through the list. Cloning creates new Cells, so a
 * clone can be given a different image without touching the source map.
 */
#include "vesk/sspjplayer/data/CellMap.hpp"

#include "vesk/sspjplayer/data/LoaderUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/Texture.hpp"

#include <algorithm>

namespace vesk::sspjplayer {

const std::shared_ptr<CellMap> CellMap::DUMMY =
    std::make_shared<CellMap>("dummyCellMap", "dummy", std::vector<std::shared_ptr<Cell>>{});

std::shared_ptr<Cell> Cell::loadXml(const pugi::xml_node& elem)
{
    const Vec2 pos = LoaderUtil::parsePoint(LoaderUtil::childText(elem, "pos"));
    const Vec2 size = LoaderUtil::parsePoint(LoaderUtil::childText(elem, "size"));
    const Vec2 pivot = LoaderUtil::parsePoint(LoaderUtil::childText(elem, "pivot"));
    return std::make_shared<Cell>(std::string(LoaderUtil::childText(elem, "name")),
                                  Rect{pos.x, pos.y, size.x, size.y}, pivot.x, pivot.y);
}

void Cell::loadTexture(const std::shared_ptr<engine::Texture>& image)
{
    if (!image) {
        // A null image takes the old sub-texture away, so a cell can be unloaded and loaded again.
        texture_.reset();
        return;
    }
    // A rectangle that leaves the image is clipped to it; NaN sides read as 0.
    const auto clamp = [](double v, double hi) { return v > 0 ? std::min(v, hi) : 0.0; };
    const double imageWidth = image->width();
    const double imageHeight = image->height();
    const double left = clamp(region_.x, imageWidth);
    const double top = clamp(region_.y, imageHeight);
    // The far edge is measured from the unclipped x, so a cell loses just what sticks out: with an
    // image 100 wide, x 90 and width 20 give 90 to 100, and x -5 and width 20 give 0 to 15.
    const double right = clamp(region_.x + region_.width, imageWidth);
    const double bottom = clamp(region_.y + region_.height, imageHeight);
    texture_ = engine::Texture::fromTexture(
        image, engine::Rectangle{static_cast<float>(left), static_cast<float>(top),
                                 static_cast<float>(std::max(0.0, right - left)),
                                 static_cast<float>(std::max(0.0, bottom - top))});
}

std::shared_ptr<Cell> Cell::clone() const
{
    return std::make_shared<Cell>(name_, region_, pivotX_, pivotY_);
}

CellMap::CellMap(std::string name, std::string imagePath, std::vector<std::shared_ptr<Cell>> cells,
                 const std::shared_ptr<engine::Texture>& texture)
    : name_(std::move(name)), imagePath_(std::move(imagePath)), cells_(std::move(cells))
{
    // Reads the member, because the parameter has been moved from by now; the cells must not be
    // null.
    for (const auto& cell : cells_) {
        byName_[cell->name()] = cell;
    }
    if (texture) {
        loadTexture(texture);
    }
}

std::shared_ptr<CellMap> CellMap::loadXml(const pugi::xml_node& root)
{
    std::vector<std::shared_ptr<Cell>> cells;
    // Without a "cells" element pugixml gives an empty range, and the map simply has no cells.
    for (const pugi::xml_node cell : root.child("cells").children("cell")) {
        cells.push_back(Cell::loadXml(cell));
    }
    return std::make_shared<CellMap>(std::string(LoaderUtil::childText(root, "name")),
                                     std::string(LoaderUtil::childText(root, "imagePath")), std::move(cells));
}

std::shared_ptr<Cell> CellMap::getCell(const std::string& name, bool raiseException) const
{
    const auto found = byName_.find(name);
    if (found != byName_.end()) {
        return found->second;
    }
    if (raiseException) {
        throw engine::ArgumentError("cell not found: " + name);
    }
    return nullptr;
}

void CellMap::loadTexture(const std::shared_ptr<engine::Texture>& texture)
{
    for (const auto& cell : cells_) {
        cell->loadTexture(texture);
    }
}

std::shared_ptr<CellMap> CellMap::cloneWithoutTexture() const
{
    std::vector<std::shared_ptr<Cell>> cells;
    cells.reserve(cells_.size());
    for (const auto& cell : cells_) {
        cells.push_back(cell->clone());
    }
    return std::make_shared<CellMap>(name_, imagePath_, std::move(cells));
}

} // namespace vesk::sspjplayer
