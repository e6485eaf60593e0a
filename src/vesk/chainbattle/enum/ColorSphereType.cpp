/*
 * Defines the shared colour constants and two ways to reach them. A raw id is first turned into a
 * data::SphereColour, which then selects the constant, so both ways hand out the same objects and
 * comparison by identity holds.
 */
#include "vesk/chainbattle/enum/ColorSphereType.hpp"

#include <array>

namespace vesk::chainbattle {

const ColorSphereType ColorSphereType::Red{data::SphereColour::Red, "red"};
const ColorSphereType ColorSphereType::Blue{data::SphereColour::Blue, "blue"};
const ColorSphereType ColorSphereType::Yellow{data::SphereColour::Yellow, "yellow"};
const ColorSphereType ColorSphereType::Pink{data::SphereColour::Pink, "pink"};
const ColorSphereType ColorSphereType::Purple{data::SphereColour::Purple, "purple"};
const ColorSphereType ColorSphereType::Green{data::SphereColour::Green, "green"};

const ColorSphereType& ColorSphereType::of(data::SphereColour colour)
{
    static const std::array<const ColorSphereType*, NUM_TYPES> BY_ID{&Red,  &Blue,   &Yellow,
                                                                     &Pink, &Purple, &Green};
    // The colour's number less one is the slot, so the table must follow the enum's numbering and
    // the argument must be one of the six colours.
    return *BY_ID[static_cast<std::size_t>(static_cast<int>(colour) - 1)];
}

const ColorSphereType* ColorSphereType::fromId(int id)
{
    const auto colour = data::sphereColour(id);
    return colour ? &of(*colour) : nullptr;
}

} // namespace vesk::chainbattle
