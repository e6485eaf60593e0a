#pragma once
// The four kinds of special sphere, acting when tapped: one shared constant per kind, compared by
// identity, with its id and name.

#include "vesk/data/rules/BattleRules.hpp"

#include <string>

namespace vesk::chainbattle {

class SpecialSphereType {
public:
    static const SpecialSphereType Change;
    static const SpecialSphereType Fever;
    static const SpecialSphereType Heal;
    static const SpecialSphereType Time;
    static constexpr int NUM_TYPES = 4;

    SpecialSphereType(const SpecialSphereType&) = delete;
    SpecialSphereType& operator=(const SpecialSphereType&) = delete;

    // The kind of an id 1 to 4; null for any other id.
    [[nodiscard]] static const SpecialSphereType* fromId(int id);
    // The kind that the battle data's share draw gives; null for none.
    [[nodiscard]] static const SpecialSphereType* of(data::SpecialSphere kind);

    [[nodiscard]] int id() const { return id_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] data::SpecialSphere kind() const { return kind_; }
    bool operator==(const SpecialSphereType& other) const { return this == &other; }

private:
    SpecialSphereType(int id, std::string name, data::SpecialSphere kind)
        : id_(id), name_(std::move(name)), kind_(kind)
    {
    }

    int id_;
    std::string name_;
    data::SpecialSphere kind_;
};

} // namespace vesk::chainbattle
