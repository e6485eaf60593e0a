#pragma once
// The six sphere colours of the chain battle. Each value is one shared constant, compared by
// identity; its id equals the character id of the party members of that colour, and its name is
// the frame label of colour-dependent clips.

#include "vesk/data/rules/BattleRules.hpp"

#include <string>

namespace vesk::chainbattle {

class ColorSphereType {
public:
    static const ColorSphereType Red;
    static const ColorSphereType Blue;
    static const ColorSphereType Yellow;
    static const ColorSphereType Pink;
    static const ColorSphereType Purple;
    static const ColorSphereType Green;
    static constexpr int NUM_TYPES = 6;

    ColorSphereType(const ColorSphereType&) = delete;
    ColorSphereType& operator=(const ColorSphereType&) = delete;

    // The colour of an id 1 to 6; null for any other id.
    [[nodiscard]] static const ColorSphereType* fromId(int id);
    [[nodiscard]] static const ColorSphereType& of(data::SphereColour colour);

    [[nodiscard]] int id() const { return static_cast<int>(colour_); }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] data::SphereColour colour() const { return colour_; }
    bool operator==(const ColorSphereType& other) const { return this == &other; }

private:
    ColorSphereType(data::SphereColour colour, std::string name) : colour_(colour), name_(std::move(name)) {}

    data::SphereColour colour_;
    std::string name_;
};

} // namespace vesk::chainbattle
