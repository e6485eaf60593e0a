/*
 * Builds an icon only for ids from 1 up; shifted copies pass the same check and keep the id, name
 * and new mark.
 */
#include "vesk/quest/data/MapIconData.hpp"

#include "engine/app/ArgumentError.hpp"

namespace vesk::quest {

MapIconData::MapIconData(int id, int x, int y, std::string name, bool isNew)
    : id_(id), x_(x), y_(y), name_(std::move(name)), isNew_(isNew)
{
    if (id < 1) {
        throw engine::ArgumentError("Invalid map icon id: " + std::to_string(id));
    }
}

MapIconData MapIconData::movedBy(int dx, int dy) const
{
    return MapIconData(id_, x_ + dx, y_ + dy, name_, isNew_);
}

} // namespace vesk::quest
