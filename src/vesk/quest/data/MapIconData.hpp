#pragma once
// One area icon of the area map: the area id (also the number of its picture), its centre in map
// units, the area's name and whether the server marks the area new.

#include <string>

namespace vesk::quest {

class MapIconData {
public:
    // Throws ArgumentError for an id below 1.
    MapIconData(int id, int x, int y, std::string name, bool isNew = false);

    [[nodiscard]] int id() const { return id_; }
    [[nodiscard]] int x() const { return x_; }
    [[nodiscard]] int y() const { return y_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] bool isNew() const { return isNew_; }
    void setIsNew(bool isNew) { isNew_ = isNew; }

    // The same icon placed relative to another origin.
    [[nodiscard]] MapIconData movedBy(int dx, int dy) const;

private:
    int id_;
    int x_;
    int y_;
    std::string name_;
    bool isNew_;
};

} // namespace vesk::quest
